#pragma once

#include <QString>

// Texts of the timed reminder: status and the dialog's refusal.
namespace PromtText {
inline const QString Enabled = QStringLiteral("定时提醒服务已启用");
inline const QString Disabled = QStringLiteral("定时提醒服务未启用");
inline const QString NoTime = QStringLiteral("00:00:00");

// "错误提示": the time set is not later than now.
inline const QString Passed = QStringLiteral("您输入的时间已过,请重新设置！");
// "错误提示": the store refused the reminder; nothing is armed. %1: why.
inline const QString NotSaved = QStringLiteral("提醒设置未能保存(%1),定时提醒服务未启用！");
} // namespace PromtText
