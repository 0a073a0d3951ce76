#pragma once

#include <QObject>

class QWidget;

// Enter and Esc in a window that is no dialog, the way they work in one:
// Enter presses the focused push button, or else the window's default
// button; Esc closes the window as its close box does (its close step runs,
// so the main window goes into the tray). A key that a control inside uses
// itself (Enter in a note, Esc in an open list) stays with that control.
class WindowKeys : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* window);
    // After a refused entry: the field to put right takes the focus with its
    // text selected, so what is typed next replaces it.
    static void focusField(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowKeys(QWidget* window);
    bool pressButton();

    QWidget* m_window;
};
