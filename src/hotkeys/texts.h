#pragma once

#include <QString>

// Texts of the hotkeys that code sets at run time; the dialog's fixed
// captions are in FrmSet.ui.
namespace HotkeyText {
inline const QString Restored = QStringLiteral("程序已恢复,感谢使用！");
inline const QString SavedTitle = QStringLiteral("恭喜");
inline const QString Saved = QStringLiteral("快捷键设置成功！如不能立即生效,请重新启动本程序！");
// The store refused the rows: nothing the dialog shows has been kept.
// %1: why (storeErrorText).
inline const QString SaveFailed = QStringLiteral("快捷键设置保存失败,%1！");
// %1: the combinations that could not be taken, e.g. "Ctrl+1、Alt+A".
inline const QString RegisterFailed = QStringLiteral("快捷键 %1 无法使用,可能已被其他程序占用！");
inline const QString Separator = QStringLiteral("、");
} // namespace HotkeyText
