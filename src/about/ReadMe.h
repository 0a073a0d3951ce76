#pragma once

#include <QString>

class Shell;

// "软件说明": the read-me text that comes with the program.
namespace ReadMe {

inline const QString FileName = QStringLiteral("软件说明.txt");

// Beside the program or in the installed data folder; "" when it is not
// there.
QString path();

// Shows the file in the desktop's text viewer when it exists; a missing
// file does nothing, without a message.
void open(Shell& shell, const QString& path);

} // namespace ReadMe
