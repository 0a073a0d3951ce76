#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so a test can answer
// it and read what was asked.
namespace Dialogs {

enum class Icon { Information, Warning, Question, None };
enum class Buttons { Ok, YesNo, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct Request {
    QString title;
    QString text;
    Icon icon;
    Buttons buttons;
};

Answer show(QWidget* parent, const Request& request);

// A refused input: title "错误提示", warning sign, OK.
void error(QWidget* parent, const QString& text);

// Tests put a handler here; nullptr restores the real message boxes.
using Handler = std::function<Answer(const Request&)>;
void setHandler(Handler handler);

// The open-file dialog: the full path of an existing file that the user
// picked, or "" when they cancelled. The filter lists pairs of a
// description and a pattern, each followed by a NUL character, as in
// "所有文件(*.*)", NUL, "*.*"; "*.*" stands for every file, with or without
// a dot in its name.
QString ShowOpenDialog(QWidget* owner, const QString& title, const QString& filter);

// The dialog's name filters for such a filter text, one per pair, each
// showing just its description.
QStringList openDialogFilters(const QString& filter);

struct OpenFileRequest {
    QString title;
    QString filter;
};
// Tests put a handler here that returns the chosen path ("" to cancel);
// nullptr restores the real dialog.
using OpenFileHandler = std::function<QString(const OpenFileRequest&)>;
void setOpenFileHandler(OpenFileHandler handler);

} // namespace Dialogs
