#pragma once

#include <QString>

// What `lantoshut` says of a command line it refuses before the running
// program sees it. %1: the option as typed, with its dashes.
namespace CommandText {
inline const QString Repeated = QStringLiteral("选项 %1 重复了,每个选项只能给一次");
inline const QString ControlCharacter =
    QStringLiteral("选项 %1 的值含有换行符等控制字符,请重新输入");

// The rest of what `lantoshut` says of a command line: %1 and %2 are
// options or values as typed.
inline const QString TryHelp = QStringLiteral("输入 %1 --help 查看用法。");
inline const QString UnknownOption = QStringLiteral("没有选项 '%1'");
inline const QString MissingValue = QStringLiteral("选项 %1 后面缺少值");
inline const QString UnexpectedValue = QStringLiteral("选项 %1 不带值");
inline const QString UnexpectedArgument = QStringLiteral("多余的参数 '%1'");
inline const QString JsonWithStatus = QStringLiteral("--json 只能与 --status 一起使用");
inline const QString CancelAlone = QStringLiteral("--cancel 只能单独使用");
inline const QString StatusAlone = QStringLiteral("--status 只能单独使用(或与 --json 一起使用)");
inline const QString TomorrowWithAt = QStringLiteral("--tomorrow 只能与 --at 一起使用");
inline const QString OneAction = QStringLiteral("--shutdown、--reboot 和 --logoff 只能选一个");
inline const QString NoAction = QStringLiteral("请指定做什么:--shutdown、--reboot 或 --logoff");
inline const QString OneMode = QStringLiteral("--at、--in、--uptime 和 --idle 只能选一个");
inline const QString NoMode = QStringLiteral("请指定何时执行:--at、--in、--uptime 或 --idle");
inline const QString BadTime = QStringLiteral("--at 需要 H:MM 或 H:MM:SS 格式的时间,不能是 '%1'");
inline const QString BadMinutes = QStringLiteral("--%1 需要整数分钟数,不能是 '%2'");

// The running program's answer to an arming. %1: the status label,
// %2: the action, %3: when, %4: the time left.
inline const QString ArmedAt = QStringLiteral("%1: %2 将于 %3 执行(还有 %4)");
// %3: how long without input.
inline const QString ArmedIdle = QStringLiteral("%1: %2 将在无键盘鼠标操作 %3 后执行");
// When the command cannot reach a running program.
inline const QString CannotStart = QStringLiteral("无法启动程序");
inline const QString NoAnswer = QStringLiteral("正在运行的程序没有回应");
// The command reached the running program, which did not answer in time:
// it may still carry it out, so nothing is sent again.
inline const QString Unanswered = QStringLiteral(
    "正在运行的程序已收到这条命令,但没有及时回应;命令可能仍会执行,请稍后用 --status 查看");
inline const QString Refused = QStringLiteral("正在运行的程序拒绝了这条命令");

// --help. %1: the program's name.
inline const QString Usage = QStringLiteral("用法: %1 [选项]\n");
inline const QString Description =
    QStringLiteral("岚拓关机助手 (LantoShut): 定时关机、重启和注销。\n"
                   "不带选项时在托盘中启动,或显示已在运行的程序的主界面。\n"
                   "带选项时启用、取消或显示正在运行的程序的定时关机。");
inline const QString HelpOption = QStringLiteral("显示本帮助并退出。");
inline const QString VersionOption = QStringLiteral("显示版本并退出。");
inline const QString ShutdownOption = QStringLiteral("关闭计算机。");
inline const QString RebootOption = QStringLiteral("重启计算机。");
inline const QString LogoffOption = QStringLiteral("注销计算机。");
inline const QString AtOption = QStringLiteral("在今天的这个时间(自定时间)。");
inline const QString TomorrowOption = QStringLiteral("与 --at 一起: 明天。");
inline const QString InOption = QStringLiteral("N 分钟后(延迟时间),N 为 1 至 1440。");
inline const QString UptimeOption = QStringLiteral("计算机开机满 N 分钟时(开机时间)。");
inline const QString IdleOption = QStringLiteral("无键盘鼠标操作 N 分钟后(无操作时)。");
inline const QString DailyOption = QStringLiteral("程序每次启动时再次启用(每天)。");
inline const QString CancelOption = QStringLiteral("停止倒计时。");
inline const QString StatusOption = QStringLiteral("显示四项服务各自的状态。");
inline const QString JsonOption = QStringLiteral("与 --status 一起: 输出为一个 JSON 对象。");
inline const QString TimeValue = QStringLiteral("H:MM[:SS]");
// A value name in letters keeps the columns of --help in line.
inline const QString MinutesValue = QStringLiteral("N");
inline const QString OptionsHeading = QStringLiteral("选项:");
inline const QString Examples =
    QStringLiteral("\n示例:\n"
                   "  lantoshut --shutdown --in 30              30 分钟后关闭计算机\n"
                   "  lantoshut --reboot --at 22:30 --tomorrow  明天 22:30 重启计算机\n"
                   "  lantoshut --shutdown --idle 20 --daily    每天无操作 20 分钟后关闭计算机\n"
                   "  lantoshut --logoff --uptime 120           开机满 2 小时后注销\n"
                   "  lantoshut --cancel                        停止倒计时\n"
                   "  lantoshut --status --json                 各项服务的状态\n"
                   "\n"
                   "命令交给正在运行的程序;没有程序在运行时,先在托盘中启动一个。\n"
                   "命令的检查与对话框\"定时关机设置\"中的\"执行\"相同。\n"
                   "退出状态: 0 完成;1 用法错误、被拒绝或设置无法保存,原因写在标准错误输出中。\n");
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
