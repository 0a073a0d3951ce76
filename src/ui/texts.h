#pragma once

#include <QString>

// Texts of the main window and the tray that code sets at run time; the
// window's fixed captions are in FrmMain.ui.
namespace AppText {
inline const QString ProductName = QStringLiteral("岚拓关机助手");
inline const QString TrayTip = QStringLiteral("岚拓关机助手已启动,谢谢使用！");
inline const QString Tip = QStringLiteral("提示");
inline const QString Started = QStringLiteral("程序已启动,双击打开程序,谢谢使用！");
inline const QString Minimised = QStringLiteral("程序已最小化,谢谢使用！");
inline const QString Restored = QStringLiteral("程序已恢复,谢谢使用！");

inline const QString ErrorTitle = QStringLiteral("错误提示");

// What the user is told when the settings file could not be used as it was.
inline const QString StoreRecovered =
    QStringLiteral("设置文件已损坏,已另存为 %1 ,现使用默认设置。");
inline const QString StoreReadOnly = QStringLiteral("设置文件不可写,本次更改的设置将不会保存。");
inline const QString StoreUnavailable =
    QStringLiteral("设置文件无法使用,本次更改的设置将不会保存。");
} // namespace AppText
