#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Gregorian dates to the Chinese lunar calendar, over a fixed table of lunar
// years, and the festivals that belong to a date. Pure functions: nothing but
// the argument and constant tables is read, nothing is kept between calls.
namespace NongLi {

struct LunarDay {
    int year = 0;  // the Gregorian year in which the lunar year begins
    int month = 0; // 1..12; a leap month carries the number of the month it follows
    bool leap = false;
    int day = 0; // 1..30
};

// The first and the last day the year table covers: 1900-01-31, the first
// day of lunar year 1900, and 2101-01-28, the last day of lunar year 2100.
QDate FirstDay();
QDate LastDay();

// The lunar date, or nothing outside the table's range.
std::optional<LunarDay> ToLunar(const QDate& date);

// mode 0: year, month and day text ("庚寅年(虎)正月初一"); 1: year text;
// 2: month and day text; 3: the lunar festival or empty text; 4: month text;
// 5: day text. Empty text for any other mode and outside the table's range.
QString GetLunarDate(const QDate& date, int mode);

// "今天" and the Gregorian festival on the date, or "差N天" and the next one in
// the same year, or empty text once the year's last festival is past.
QString GetSolarFestival(const QDate& date);

// The main window's festival line: the Gregorian festival, a line break and
// the lunar festival of the day.
QString FestivalLine(const QDate& date);

} // namespace NongLi
