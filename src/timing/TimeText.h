#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>

// The texts of time that the status panel and the countdowns show.
namespace TimeText {

// Seconds as "hh:mm:ss". From 24 hours on the hours are the total hours
// (25:03:07, 100:00:00); a negative span shows as 00:00:00.
QString span(std::int64_t seconds);

// Milliseconds since boot to whole seconds, halves to the even neighbour.
std::int64_t bootSeconds(std::int64_t bootMs);

// A time of day as "hh:mm:ss".
QString clock(const QTime& time);

// A date and time in the general form a Chinese desktop shows:
// "yyyy/M/d H:mm:ss", for example 2026/3/7 9:05:00.
QString dateTime(const QDateTime& dateTime);

// The weekday, Monday first: "星期一" … "星期日".
QString weekday(const QDate& date);

} // namespace TimeText
