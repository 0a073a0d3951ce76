#pragma once

#include <QString>

// Texts of the timed power action: status, balloon, the dialog's messages.
namespace ShutText {
inline const QString Enabled = QStringLiteral("定时关机服务已启用");
inline const QString Disabled = QStringLiteral("定时关机服务未启用");
inline const QString NoTime = QStringLiteral("00:00:00");

inline const QString Tip = QStringLiteral("提示");
inline const QString DailyStarted = QStringLiteral("每日定时关机服务已启动，请注意时间！");

// The action texts of a schedule brought back at start-up; the dialog's
// list has its own wording ("关闭计算机").
inline const QString StartupShutDown = QStringLiteral("关机计算机");
inline const QString StartupReboot = QStringLiteral("重启计算机");
inline const QString StartupLogoff = QStringLiteral("注销计算机");

// The dialog's list of actions, by action index; the command line arms
// with the same texts.
inline const QString Actions[] = {QStringLiteral("关闭计算机"), QStringLiteral("重启计算机"),
                                  QStringLiteral("注销计算机")};

// The dialog's refusals ("错误提示").
inline const QString Passed = QStringLiteral("您输入的时间已过,请重新输入！");
inline const QString TooLong = QStringLiteral("您输入的时间大于1440分钟(24小时),请重新输入！");
inline const QString Zero = QStringLiteral("您输入的时间等于零,请重新输入！");
inline const QString BelowUptime = QStringLiteral("您的时间小于当前已开机时间,请重新输入！");
inline const QString NoIdleTime = QStringLiteral(
    "当前桌面无法得知鼠标键盘的操作情况,不能使用\"无操作时\"方式,请选择其它定时方式！");

// "执行" whose entries the store refused: nothing is armed. %1: why, in the
// words of storeErrorText.
inline const QString NotSaved = QStringLiteral("定时关机设置未能保存(%1),定时关机服务未启用！");
// A command refused after its daily schedule was stored, as "执行" stores
// before it checks: the next start arms what was kept.
inline const QString DailyKept =
    QStringLiteral("每天的定时关机设置已保存,下次启动本程序时将按此设置定时。");

// The dialog's mode labels.
inline const QString ModeClock = QStringLiteral("自定时间：");
inline const QString ModeDelay = QStringLiteral("延迟时间：");
inline const QString ModeUptime = QStringLiteral("计算机开机：");
inline const QString ModeIdle = QStringLiteral("鼠标键盘无操作：");
} // namespace ShutText
