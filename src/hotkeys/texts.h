#pragma once

#include <QString>

#include <array>

// Texts of the hotkeys that code sets at run time; the dialog's fixed
// captions are in FrmSet.ui.
namespace HotkeyText {
// A Wayland desktop without the global shortcuts portal: said once in a
// balloon and in the hotkey dialog. What to do comes first: a desktop may
// show only the first lines of a notification.
inline const QString NoGlobalShortcuts = QStringLiteral(
    "快捷键无法使用！请改用 X11 会话登录,或换用提供全局快捷键门户的桌面。当前 Wayland "
    "桌面没有提供该门户。");
// What each hotkey does, as the desktop shows it next to the shortcut.
inline const QString Descriptions[] = {
    QStringLiteral("显示主程序"), QStringLiteral("农历查询"), QStringLiteral("网络校时"),
    QStringLiteral("屏幕截图"),   QStringLiteral("倒计时器"), QStringLiteral("桌面便签"),
    QStringLiteral("桌面时钟"),   QStringLiteral("关于软件"),
};
inline const QString Restored = QStringLiteral("程序已恢复,感谢使用！");
inline const QString SavedTitle = QStringLiteral("恭喜");
inline const QString Saved = QStringLiteral("快捷键设置成功！如不能立即生效,请重新启动本程序！");
// The store refused the rows: nothing the dialog shows has been kept.
// %1: why (storeErrorText).
inline const QString SaveFailed = QStringLiteral("快捷键设置保存失败,%1！");
// %1: the combinations that could not be taken, e.g. "Ctrl+1、Alt+A".
inline const QString RegisterFailed = QStringLiteral("快捷键 %1 无法使用,可能已被其他程序占用！");
inline const QString Separator = QStringLiteral("、");
// %1: the combination, %2: the row of this program that holds it.
inline const QString HeldByOwnRow = QStringLiteral("快捷键 %1 无法使用,已被本程序的%2占用！");
// The rows as the dialog names them; row n holds id n + 1.
inline const std::array<QString, 8> RowNames = {
    QStringLiteral("(1)主程序热键"),   QStringLiteral("(2)农历查询热键"),
    QStringLiteral("(3)网络校时热键"), QStringLiteral("(4)屏幕截图热键"),
    QStringLiteral("(5)倒计时器热键"), QStringLiteral("(6)桌面便签热键"),
    QStringLiteral("(7)桌面时钟热键"), QStringLiteral("(8)关于软件热键")};
} // namespace HotkeyText
