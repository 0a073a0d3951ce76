#pragma once

#include <QString>

// Texts of the period shutdown: the main window's status and the dialog.
namespace PartText {
inline const QString Enabled = QStringLiteral("时段关机服务已启用,请注意时间！");
inline const QString Disabled = QStringLiteral("时段关机服务未启用,谢谢使用！");

inline const QString Note =
    QStringLiteral("说明:\n\n设置时段关机后,将在某个时段无法正常使用您的电脑,请慎重选择！");

// "错误提示": the store refused the windows; the checker reads the store,
// so nothing of them is in force. %1: why.
inline const QString NotSaved = QStringLiteral("时段关机设置未能保存(%1)！");
} // namespace PartText
