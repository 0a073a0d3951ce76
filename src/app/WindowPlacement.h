#pragma once

class QWidget;

// Puts a window in the middle of its screen, frame included once the window
// manager has given it one.
void centreOnScreen(QWidget& window);
