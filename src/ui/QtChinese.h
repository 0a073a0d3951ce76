#pragma once

class QCoreApplication;

// Qt's own texts — the file dialog, the menu of every text box, the
// standard buttons of message boxes — in Simplified Chinese like the rest
// of the program, whatever language the desktop is set to. False when
// Qt's translations are not installed; the texts then stay English.
bool installQtChinese(QCoreApplication& app);
