#pragma once

#include <QString>

// What `lantoshut` says of a command line it refuses before the running
// program sees it. %1: the option as typed, with its dashes.
namespace CommandText {
inline const QString Repeated = QStringLiteral("选项 %1 重复了,每个选项只能给一次");
inline const QString ControlCharacter =
    QStringLiteral("选项 %1 的值含有换行符等控制字符,请重新输入");
} // namespace CommandText
