#pragma once

#include <QString>

// What `lantoshut` says of a command line it refuses before the running
// program sees it. %1: the option as typed, with its dashes.
namespace CommandText {
inline const QString Repeated = QStringLiteral("选项 %1 重复了,每个选项只能给一次");
inline const QString ControlCharacter =
    QStringLiteral("选项 %1 的值含有换行符等控制字符,请重新输入");
} // namespace CommandText

// Texts of the program's start, as the command line tells them.
namespace AppText {
// No display for the windows: an ssh or cron session without DISPLAY or
// WAYLAND_DISPLAY.
inline const QString NoDisplay = QStringLiteral("无法连接到显示器");
// The program started for a command ended before it answered; its own
// words follow.
inline const QString CannotStart = QStringLiteral("程序无法启动");
} // namespace AppText
