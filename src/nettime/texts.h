#pragma once

#include <QString>

// Texts of the network time dialog that code sets at run time; its fixed
// captions are in FrmTime.ui.
namespace NetTimeText {
// Shown when the dialog opens; unlike the one in the form it ends in a
// blank and a second "！".
inline const QString Description =
    QStringLiteral("当您单击下面的网络校时按钮后,系统将自动把您的时间校对为国际标准时间！ ！");
inline const QString Trying = QStringLiteral("软件正在为您校时,请稍候...");
inline const QString Failed = QStringLiteral("网络校时失败,请检查您的网络连接后重新校对...");
inline const QString Done = QStringLiteral("恭喜,您的时间已和标准时间一致啦,谢谢您的使用！");
// Followed by why the system refused the new time: our own words for the
// common cases, the system's own for the rest.
inline const QString Refused = QStringLiteral("网络校时失败: ");
inline const QString NotAllowed = QStringLiteral("当前用户没有修改系统时间的权限");
inline const QString NoService = QStringLiteral("无法连接系统的时间服务");
inline const QString NoAnswer = QStringLiteral("系统的时间服务没有响应");
inline const QString Blocked = QStringLiteral("其他程序阻止了此操作");
} // namespace NetTimeText
