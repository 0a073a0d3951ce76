#pragma once

#include <QLabel>

// A status label that reacts to the mouse: the hand pointer over it, a click
// (the notice ticker) and a double-click (stop a service). A label that is
// given keyboard focus (setFocusPolicy) shows it with a focus frame, and
// Enter or Space there does what the double-click does, so stopping a
// service does not need a mouse.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
