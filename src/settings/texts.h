#pragma once

#include <QString>

namespace SettingsText {
// First-run defaults shown in the dialogs until the user types their own.
inline const QString ReminderPlaceholder = QStringLiteral("在这里输入您要提醒的内容。。。");
inline const QString RunPathPlaceholder = QStringLiteral("点击添加添加程序路径...");

inline const QString Saved = QStringLiteral("设置成功,谢谢使用！");
// The store kept the choices but the autostart entry refused the change:
// the dialog's choices are not all kept.
inline const QString SaveFailed = QStringLiteral("设置保存失败,部分设置未能写入！");
// "错误提示": the store refused the choices; none of them is kept. %1: why.
inline const QString NotSaved = QStringLiteral("设置未能保存(%1)！");
} // namespace SettingsText
