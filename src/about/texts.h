#pragma once

#include <QString>

// Texts of the about box that code puts together with the build's data;
// the fixed captions are in FrmAbout.ui.
namespace AboutText {
inline const QString Product = QStringLiteral("岚拓关机助手 v%1");
inline const QString SupportChat = QStringLiteral("客服QQ:%1");
inline const QString Email = QStringLiteral("Email:%1");
inline const QString Visit = QStringLiteral("点击访问:%1");
inline const QString ChatGroups = QStringLiteral("官方扣扣群号:%1");

inline const QString SupportTitle = QStringLiteral("提示!");
// With its leading blank.
inline const QString SupportQuestion = QStringLiteral(
    " 是否设置2345专业网址导航为您浏览器的首页！点击确定支持我们，取消不修改，谢谢！");

// The title of our own window for the read-me, when the desktop has no
// text viewer.
inline const QString ReadMeTitle = QStringLiteral("软件说明");
} // namespace AboutText
