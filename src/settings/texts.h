#pragma once

#include <QString>

namespace SettingsText {
// First-run defaults shown in the dialogs until the user types their own.
inline const QString ReminderPlaceholder = QStringLiteral("在这里输入您要提醒的内容。。。");
inline const QString RunPathPlaceholder = QStringLiteral("点击添加添加程序路径...");
} // namespace SettingsText
