#pragma once

#include <QString>

// Texts of the power actions and the warning card.
namespace PowerText {
inline const QString Tip = QStringLiteral("提示");

// The first text, when the main countdown steps to 30 (no colon), and the
// text of each later second (with a colon).
inline const QString WarnFirst = QStringLiteral("温馨提示\r\n\r\n您的计算机还有30秒将 %1");
inline const QString WarnEach = QStringLiteral("温馨提示:\r\n\r\n您的计算机还有%1秒将 %2");
inline const QString CancelService = QStringLiteral("取消定时关机服务");

// A reminder shown in the card.
inline const QString Reminder = QStringLiteral("消息提醒:\r\n\r\n%1");
inline const QString GotIt = QStringLiteral("我知道啦");

// The card's title and its name to a screen reader, after the heading of
// its message.
inline const QString CardWarning = QStringLiteral("温馨提示");
inline const QString CardReminder = QStringLiteral("消息提醒");
inline const QString CardMessage = QStringLiteral("提示内容");

// The tray menu's confirmation before shutting down.
inline const QString ConfirmTitle = QStringLiteral("关机提示:");
inline const QString ConfirmText = QStringLiteral("您是否决定关闭计算机？   ");

// When the system refused: what failed, then why, on one line. Only a
// reason we have no words of our own for is followed by the system's.
inline const QString ShutDownFailed = QStringLiteral("关闭计算机失败:%1");
inline const QString RebootFailed = QStringLiteral("重启计算机失败:%1");
inline const QString LogoffFailed = QStringLiteral("注销计算机失败:%1");
inline const QString NotAllowed = QStringLiteral("当前用户没有执行此操作的权限");
inline const QString NoService = QStringLiteral("无法连接系统的电源管理服务");
inline const QString NoAnswer = QStringLiteral("系统的电源管理服务没有响应");
inline const QString Blocked = QStringLiteral("其他程序阻止了此操作");
inline const QString Failed = QStringLiteral("系统返回错误");
} // namespace PowerText
