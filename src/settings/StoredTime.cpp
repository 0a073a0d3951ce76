#include "settings/StoredTime.h"

#include <QDate>
#include <QRegularExpression>

namespace StoredTime {

QString timeText(const QTime& time)
{
    return time.toString(QStringLiteral("H:mm:ss"));
}

QString dateTimeText(const QDateTime& dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
}

std::optional<QTime> timeOfDay(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(?:(\d{4})([/-])(\d{1,2})\2(\d{1,2})(?=\s|$))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    const bool hasDate = m.hasMatch() && m.capturedLength(1) > 0;
    const bool hasTime = m.hasMatch() && m.capturedLength(5) > 0;
    if (!hasDate && !hasTime)
        return std::nullopt;
    if (hasDate &&
        !QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()).isValid())
        return std::nullopt;
    if (!hasTime)
        return QTime(0, 0, 0);
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace StoredTime
