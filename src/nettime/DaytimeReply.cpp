#include "nettime/DaytimeReply.h"

namespace Daytime {

namespace {

// Two decimal digits at a 0-based offset, or -1.
int twoDigits(QByteArrayView text, qsizetype at)
{
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return -1;
    return (high - '0') * 10 + (low - '0');
}

} // namespace

Reading parseReply(QByteArrayView bytes)
{
    if (bytes.size() < HealthPosition || bytes[HealthPosition - 1] != '0')
        return {Verdict::Unhealthy, {}};

    // "YY-MM-DD HH:MM:SS": the separators must be where the layout puts
    // them, so shifted or damaged text is never read as some other time.
    const QByteArrayView field = bytes.sliced(DateTimeFirst - 1, 17);
    const Reading unreadable{Verdict::Unreadable, {}};
    if (field[2] != '-' || field[5] != '-' || field[8] != ' ' || field[11] != ':' ||
        field[14] != ':')
        return unreadable;
    int numbers[6];
    for (int i = 0; i < 6; ++i) {
        numbers[i] = twoDigits(field, i * 3);
        if (numbers[i] < 0)
            return unreadable;
    }
    // The service has sent years from 2000 on, so every two-digit year is
    // one of this century.
    const QDate date(2000 + numbers[0], numbers[1], numbers[2]);
    const QTime time(numbers[3], numbers[4], numbers[5]);
    if (!date.isValid() || !time.isValid())
        return unreadable;
    return {Verdict::Healthy, QDateTime(date, time, Qt::UTC)};
}

} // namespace Daytime
