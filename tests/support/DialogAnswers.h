#pragma once

#include "app/Dialogs.h"

#include <QList>

// Answers the program's message boxes during a test and keeps what was asked.
// Unexpected boxes are answered with the first button (Ok / Yes).
class DialogAnswers {
public:
    DialogAnswers()
    {
        Dialogs::setHandler([this](const Dialogs::Request& r) {
            asked.append(r);
            return next.isEmpty() ? (r.buttons == Dialogs::Buttons::YesNo ? Dialogs::Answer::Yes
                                                                          : Dialogs::Answer::Ok)
                                  : next.takeFirst();
        });
    }
    ~DialogAnswers() { Dialogs::setHandler(nullptr); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    QList<Dialogs::Answer> next;
    QList<Dialogs::Request> asked;
};
