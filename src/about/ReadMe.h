#pragma once

#include <QString>

class QWidget;
class Shell;

// "软件说明": the read-me text that comes with the program.
namespace ReadMe {

inline const QString FileName = QStringLiteral("软件说明.txt");
// The object name of our own read-me window.
inline const QString WindowName = QStringLiteral("ReadMeWindow");

// Beside the program or in the installed data folder; "" when it is not
// there.
QString path();

// Shows the file in the desktop's text viewer when it exists; a missing
// file does nothing, without a message. When the desktop has no viewer for
// it, the text shows in a plain window of our own, which is returned (one
// such window at a time; a second call brings it forward).
QWidget* open(Shell& shell, const QString& path);

} // namespace ReadMe
