#pragma once

#include <QLabel>

// A status label that reacts to the mouse: the hand pointer over it, a click
// (the notice ticker) and a double-click (stop a service). A label that is
// given keyboard focus (setFocusPolicy) shows it with a focus frame, and
// Enter or Space there does what the double-click does, so stopping a
// service does not need a mouse. To a screen reader such a label offers
// the same as its default action, and says the time left beside it.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

    // What a double-click does, for the keys and a screen reader's action.
    void activate();
    // The label beside this one that shows the time left: read with it
    // while it counts.
    void setTimeLabel(const QLabel* label) { m_timeLabel = label; }
    // This label's text with the time left, as a screen reader says it.
    QString spokenText() const;

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QLabel* m_timeLabel = nullptr;
};
