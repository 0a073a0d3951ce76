#pragma once

#include <QString>

// Day names, Monday first, as the time texts write them after a date.
namespace TimingText {
inline const QString Weekdays[7] = {
    QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
    QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
    QStringLiteral("星期日"),
};
} // namespace TimingText
