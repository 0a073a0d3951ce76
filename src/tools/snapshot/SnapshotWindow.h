#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

// A full-screen picture of the desktop on which the user drags out the part
// to keep. Enter or a double-click saves it (and puts it on the clipboard),
// Esc or the right button leaves.
class SnapshotWindow : public QWidget {
    Q_OBJECT
public:
    explicit SnapshotWindow(const QPixmap& screen, QWidget* parent = nullptr);

    QRect selection() const { return m_selection; }
    // The part to keep: the selection, or the whole screen when there is none.
    QPixmap chosen() const;

Q_SIGNALS:
    void accepted(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap m_screen;
    QPoint m_anchor;
    QRect m_selection;
    bool m_dragging = false;
};
