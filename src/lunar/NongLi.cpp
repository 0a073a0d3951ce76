#include "lunar/NongLi.h"

#include "lunar/texts.h"

#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace NongLi {

namespace {

#include "lunar/LunarYearTable.inc"

// Day 0 of the table is the first day of lunar year 1900, 1900-01-31.
static_assert(LunarFirstYear == 1900);
constexpr qint64 FirstJulianDay = 2415051;

constexpr int YearCount = int(std::size(LunarYearData));

// An entry below 4095 is a year of twelve months, any other one of thirteen.
constexpr int monthCount(std::uint32_t entry)
{
    return entry < 4095 ? 12 : 13;
}

// Month `position` (0 = the first of the year) is 30 days long when its bit
// is set; the first month has the highest bit.
constexpr int monthLength(std::uint32_t entry, int position)
{
    return 29 + int((entry >> (monthCount(entry) - 1 - position)) & 1u);
}

constexpr int yearLength(std::uint32_t entry)
{
    int days = 0;
    for (int p = 0; p < monthCount(entry); ++p)
        days += monthLength(entry, p);
    return days;
}

// Day offsets from 1900-01-31 at which each lunar year begins, and one past
// the last day, so a date finds its year by a binary search.
constexpr std::array<int, YearCount + 1> YearStarts = [] {
    std::array<int, YearCount + 1> starts{};
    for (int i = 0; i < YearCount; ++i)
        starts[i + 1] = starts[i] + yearLength(LunarYearData[i]);
    return starts;
}();

QString yearText(int year)
{
    using namespace LunarText;
    const int c = ((year - 4) % 60 + 60) % 60;
    return TianGanNames[c % 10] % DiZhiNames[c % 12] % Year % ZodiacOpen % ZodiacNames[c % 12] %
           ZodiacClose;
}

QString monthText(const LunarDay& lunar)
{
    using namespace LunarText;
    if (lunar.leap)
        return Leap % LunarMonthNames[lunar.month] % Month;
    return LunarMonthNames[lunar.month] % Month;
}

QStringView dayText(const LunarDay& lunar)
{
    return LunarText::LunarDayNames[lunar.day];
}

// The same day of a leap month keeps the festival of its regular namesake.
QString lunarFestival(const LunarDay& lunar)
{
    using namespace LunarText;
    const QString key = LunarMonthNames[lunar.month] % Month % LunarDayNames[lunar.day];
    for (const Festival& f : LunarFestivalTable) {
        if (f.key == key)
            return f.name.toString();
    }
    return {};
}

int twoDigits(QStringView text, int at)
{
    return (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
}

} // namespace

QDate FirstDay()
{
    return QDate::fromJulianDay(FirstJulianDay);
}

QDate LastDay()
{
    return QDate::fromJulianDay(FirstJulianDay + YearStarts.back() - 1);
}

std::optional<LunarDay> ToLunar(const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    // The Julian day number follows the true Gregorian leap-year rule, so
    // 1900 and 2100 count 28 days in February.
    const qint64 offset = date.toJulianDay() - FirstJulianDay;
    if (offset < 0 || offset >= YearStarts.back())
        return std::nullopt;

    const auto next = std::upper_bound(YearStarts.begin(), YearStarts.end(), int(offset));
    const int index = int(next - YearStarts.begin()) - 1;
    const std::uint32_t entry = LunarYearData[index];
    int rest = int(offset) - YearStarts[index];
    int position = 0;
    while (rest >= monthLength(entry, position)) {
        rest -= monthLength(entry, position);
        ++position;
    }

    LunarDay lunar;
    lunar.year = LunarFirstYear + index;
    lunar.day = rest + 1;
    lunar.month = position + 1;
    if (monthCount(entry) == 13) {
        // The leap month follows regular month L and bears its number.
        const int leapAfter = int(entry >> 16);
        if (position == leapAfter) {
            lunar.month = leapAfter;
            lunar.leap = true;
        } else if (position > leapAfter) {
            lunar.month = position;
        }
    }
    return lunar;
}

QString GetLunarDate(const QDate& date, int mode)
{
    if (mode < 0 || mode > 5)
        return {};
    const std::optional<LunarDay> lunar = ToLunar(date);
    if (!lunar)
        return {};
    switch (mode) {
    case 0:
        return yearText(lunar->year) % monthText(*lunar) % dayText(*lunar);
    case 1:
        return yearText(lunar->year);
    case 2:
        return monthText(*lunar) % dayText(*lunar);
    case 3:
        return lunarFestival(*lunar);
    case 4:
        return monthText(*lunar);
    default:
        return dayText(*lunar).toString();
    }
}

QString GetSolarFestival(const QDate& date)
{
    using namespace LunarText;
    if (!date.isValid())
        return {};
    for (const Festival& f : SolarFestivalTable) {
        const int month = twoDigits(f.key, 0);
        const int day = twoDigits(f.key, 2);
        if (month < date.month() || (month == date.month() && day < date.day()))
            continue;
        const qint64 days = date.daysTo(QDate(date.year(), month, day));
        if (days == 0)
            return SolarToday % f.name;
        return SolarAhead % QString::number(days) % SolarDays % f.name;
    }
    return {};
}

QString FestivalLine(const QDate& date)
{
    return GetSolarFestival(date) % QStringLiteral("\r\n") % GetLunarDate(date, 3);
}

} // namespace NongLi
