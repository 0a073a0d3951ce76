#pragma once

#include <QString>

// Texts of the desktop clock, the desktop note and the countdown timer that
// code sets at run time.
namespace ToolText {
// Captions of the clock's popup menu as they change.
inline const QString Pin = QStringLiteral("钉在桌面");
inline const QString Unpin = QStringLiteral("使能移动");
inline const QString OnTop = QStringLiteral("总在最前");
inline const QString NotOnTop = QStringLiteral("取消最前");

// What the desktop clock says to a screen reader: the time as its digits
// show it, then the date and the weekday.
inline const QString ClockSpoken = QStringLiteral("时间 %1,%2年%3月%4日 %5");

inline const QString NoteText = QStringLiteral("请输入内容");

inline const QString TimerZero = QStringLiteral("00:00:00");
inline const QString Pause = QStringLiteral("暂停计时");
// With its leading blank, as the button has always shown it.
inline const QString Resume = QStringLiteral(" 继续计时");
inline const QString TimerTooLong =
    QStringLiteral("输入的时间太长,倒计时最多约 596523 小时,请重新输入！");
inline const QString PlaceNotSaved = QStringLiteral("时钟位置未能保存(%1)！");
} // namespace ToolText
