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

// A status label to a screen reader: what it says, its help and its action.
// %1: the status, %2: the time left.
inline const QString StatusWithTimeLeft = QStringLiteral("%1,剩余时间 %2");
inline const QString StatusHelp =
    QStringLiteral("说明:双击标签或在标签上按回车键、空格键将停止此服务。");
inline const QString StopService = QStringLiteral("停止此服务");

// The type column of the open-file dialog. %1: the file's suffix in capitals.
inline const QString FileTypeFolder = QStringLiteral("文件夹");
inline const QString FileTypeDrive = QStringLiteral("驱动器");
inline const QString FileTypeLink = QStringLiteral("快捷方式");
inline const QString FileTypeSuffix = QStringLiteral("%1 文件");
inline const QString FileTypeProgram = QStringLiteral("程序");
inline const QString FileTypeFile = QStringLiteral("文件");

// The first start's default settings could not be stored: the warning
// before a shutdown, the desktop clock and note are not on for this
// session. %1: why. They are written again at the next start.
inline const QString DefaultsNotSaved =
    QStringLiteral("默认设置未能保存(%1),关机前的30秒提示等功能本次未开启,下次启动时将重新写入。");

// What the user is told when the settings file could not be used as it was.
// %1: the file that now holds the old settings.
inline const QString StoreRecovered =
    QStringLiteral("设置文件已损坏,原来的设置已另存为 %1 ,现使用默认设置。");
inline const QString StoreNotOurs =
    QStringLiteral("设置文件的位置上是其他程序的文件,已移到 %1 ,现使用默认设置。");
// %1: why, one of the reasons below. The file itself is left as it is.
inline const QString StoreReadOnly =
    QStringLiteral("%1,设置暂时只能读取,本次更改的设置将不会保存。下次启动时会再试。");
inline const QString StoreUnavailable =
    QStringLiteral("%1,设置文件暂时无法读取,现使用默认设置,"
                   "本次更改的设置将不会保存。设置文件未做改动,下次启动时会再试。");
inline const QString StoreCannotCreate =
    QStringLiteral("%1,无法创建设置文件,本次更改的设置将不会保存。");
// %1 as above; %2: the file that holds the old settings.
inline const QString StoreMovedUnavailable = QStringLiteral(
    "设置文件已损坏,原来的设置已另存为 %2 。%1,无法新建设置文件,本次更改的设置将不会保存。");

inline const QString StoreDiskFull = QStringLiteral("磁盘已满");
inline const QString StoreNoPermission = QStringLiteral("没有读写设置文件的权限");
inline const QString StoreBusy = QStringLiteral("设置文件正被其他程序占用");
inline const QString StoreNoMemory = QStringLiteral("内存不足");
inline const QString StoreIoError = QStringLiteral("读写磁盘出错");
inline const QString StoreNewer = QStringLiteral("设置文件来自更新版本的本程序");
inline const QString StoreMissingKey = QStringLiteral("设置项不存在");
inline const QString StoreUnusable = QStringLiteral("设置文件无法使用");
} // namespace AppText
