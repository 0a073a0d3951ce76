#pragma once

#include <QString>

// Texts of the program's start, as the command line tells them.
namespace AppText {
// No display for the windows: an ssh or cron session without DISPLAY or
// WAYLAND_DISPLAY.
inline const QString NoDisplay = QStringLiteral("无法连接到显示器");
// The program started for a command ended before it answered; its own last
// words follow.
inline const QString CannotStart = QStringLiteral("程序无法启动");
} // namespace AppText
