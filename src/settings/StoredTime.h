#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// Times as the settings store holds them: a time text ("21:30:00",
// "7:00:00") or a date-time text ("2026/12/12 22:30:00"), the forms a
// Chinese Windows writes. Earlier versions wrote a bare date for midnight.
namespace StoredTime {

// "H:mm:ss"
QString timeText(const QTime& time);
// "yyyy/M/d H:mm:ss"
QString dateTimeText(const QDateTime& dateTime);

// The time of day of a time text or date-time text, whole seconds; also
// takes leading zeros, "-" between date parts and a missing seconds part.
// Nothing when the text is not a valid time or date.
std::optional<QTime> timeOfDay(const QString& text);

} // namespace StoredTime
