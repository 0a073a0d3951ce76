#pragma once

#include <QString>

// Texts of the period shutdown: the main window's status and the dialog.
namespace PartText {
inline const QString Enabled = QStringLiteral("时段关机服务已启用,请注意时间！");
inline const QString Disabled = QStringLiteral("时段关机服务未启用,谢谢使用！");

inline const QString Note =
    QStringLiteral("说明:\n\n设置时段关机后,将在某个时段无法正常使用您的电脑,请慎重选择！");

// What a screen reader says for each window's switch and times: the four
// look alike on screen, their groups apart, so each names its window.
inline const QString Periods[4] = {QStringLiteral("第一时段"), QStringLiteral("第二时段"),
                                   QStringLiteral("第三时段"), QStringLiteral("第四时段")};
inline const QString EnablePeriod = QStringLiteral("启用%1");
inline const QString PeriodStart = QStringLiteral("%1起始时间");
inline const QString PeriodEnd = QStringLiteral("%1终止时间");

// "错误提示": the store refused the windows; the checker reads the store,
// so nothing of them is in force. %1: why.
inline const QString NotSaved = QStringLiteral("时段关机设置未能保存(%1)！");
} // namespace PartText
