/*
 * Formats spans, times of day, dates and weekdays for display, and rounds boot milliseconds to
 * whole seconds.
 */
#include "timing/TimeText.h"

#include "timing/texts.h"

namespace TimeText {

QString span(std::int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    const QChar zero(u'0');
    // Hours are not wrapped at 24: 90061 seconds give 25:01:01.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, zero)
        .arg((seconds % 3600) / 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}

std::int64_t bootSeconds(std::int64_t bootMs)
{
    if (bootMs <= 0)
        return 0;
    const std::int64_t whole = bootMs / 1000;
    const std::int64_t rest = bootMs % 1000;
    // Rounding half to even: 1500 gives 2, 2500 gives 2, 2501 gives 3.
    if (rest > 500 || (rest == 500 && whole % 2 == 1))
        return whole + 1;
    return whole;
}

QString clock(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString dateTime(const QDateTime& dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
}

QString weekday(const QDate& date)
{
    const int day = date.dayOfWeek(); // 1 = Monday … 7 = Sunday
    // An invalid date yields a dayOfWeek outside 1 to 7, which gives an empty text.
    return day >= 1 && day <= 7 ? TimingText::Weekdays[day - 1] : QString();
}

} // namespace TimeText
