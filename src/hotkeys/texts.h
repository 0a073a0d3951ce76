#pragma once

#include <QString>

// Texts of the hotkeys that code sets at run time; the dialog's fixed
// captions are in FrmSet.ui.
namespace HotkeyText {
// A Wayland desktop without the global shortcuts portal: said once in a
// balloon and in the hotkey dialog.
inline const QString NoGlobalShortcuts = QStringLiteral(
    "当前 Wayland 桌面没有提供全局快捷键门户,快捷键无法使用！请换用提供该门户的桌面,或改用 X11 "
    "会话登录。");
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
inline const QString SaveFailed = QStringLiteral("快捷键设置保存失败,设置文件不可写！");
// %1: the combinations that could not be taken, e.g. "Ctrl+1、Alt+A".
inline const QString RegisterFailed = QStringLiteral("快捷键 %1 无法使用,可能已被其他程序占用！");
inline const QString Separator = QStringLiteral("、");
} // namespace HotkeyText
