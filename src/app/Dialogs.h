#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so a test can answer
// it and read what was asked.
namespace Dialogs {

enum class Icon { Information, Warning, Question, None };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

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

} // namespace Dialogs
