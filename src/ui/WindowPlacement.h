#pragma once

class QWidget;

// Puts a window in the middle of its screen, frame included once the window
// manager has given it one.
void centreOnScreen(QWidget& window);

// No icon of the window's own, not even the program's: an empty picture, as
// the dialogs have always shown in their title bar.
void clearWindowIcon(QWidget& window);
