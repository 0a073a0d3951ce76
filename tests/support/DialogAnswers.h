#pragma once

#include "ui/Dialogs.h"

#include <QList>

// Answers the program's message boxes and open-file dialogs during a test
// and keeps what was asked.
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
        Dialogs::setOpenFileHandler([this](const Dialogs::OpenFileRequest& r) {
            filesAsked.append(r);
            return nextFiles.isEmpty() ? QString() : nextFiles.takeFirst();
        });
    }
    ~DialogAnswers()
    {
        Dialogs::setHandler(nullptr);
        Dialogs::setOpenFileHandler(nullptr);
    }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    QList<Dialogs::Answer> next;
    QList<Dialogs::Request> asked;
    // The open-file dialog: the paths to choose, in turn ("" cancels; none
    // left cancels too), and what it was opened with.
    QStringList nextFiles;
    QList<Dialogs::OpenFileRequest> filesAsked;
};
