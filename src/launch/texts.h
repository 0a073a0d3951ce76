#pragma once

#include <QString>

// Texts of the timed launch: status, the dialog's refusal, the balloon.
namespace RunText {
inline const QString Enabled = QStringLiteral("定时启动服务已启用");
inline const QString Disabled = QStringLiteral("定时启动服务未启用");
inline const QString NoTime = QStringLiteral("00:00:00");

// "错误提示": "今天" with a time that is not later than now.
inline const QString Passed = QStringLiteral("您输入的时间已过,请重新设置！");
// "错误提示": the store refused the dialog's entries. %1: why.
inline const QString NotSaved = QStringLiteral("定时启动设置未能保存(%1)！");

// The open-file dialog of the "添加" buttons.
inline const QString OpenTitle = QStringLiteral("打开程序");
inline const QString OpenFilter =
    QStringLiteral("所有文件(*.*)") + QChar(0) + QStringLiteral("*.*");

// A balloon "提示" when the time came and files of the list were gone.
inline const QString Tip = QStringLiteral("提示");
inline const QString Missing = QStringLiteral("定时启动的文件已不存在,未能打开:\n%1");
} // namespace RunText
