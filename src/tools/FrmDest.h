#pragma once

#include <QWidget>

#include <memory>

class QTimer;
class WindowEffects;

namespace Ui {
class FrmDest;
}

// The desktop note: a translucent box for jotting text down, at the right
// edge of the screen. It is faint while the mouse is elsewhere and brighter
// while it is over the note. Nothing is stored; the text goes with the window.
class FrmDest : public QWidget {
    Q_OBJECT
public:
    explicit FrmDest(WindowEffects& effects, QWidget* parent = nullptr);
    ~FrmDest() override;

    // The alpha the note was last given.
    int alpha() const { return m_alpha; }

    // Looks where the pointer is now and sets the alpha; goes on looking
    // every 10 ms while the pointer is on or near the note but not well
    // inside it, where enter and leave events cannot tell. A pointer that
    // comes straight onto the title bar or the border sends the note itself
    // no event at all: where the window system tells of its frame, that is
    // when the note looks; elsewhere it looks now and then while faint.
    void follow();

protected:
    bool event(QEvent* event) override;

private:
    void setAlpha(int alpha);
    // At the right edge, frame included once the window system has given
    // the note one.
    void place();

    WindowEffects& m_effects;
    std::unique_ptr<Ui::FrmDest> m_ui;
    QTimer* m_timer1 = nullptr;
    QTimer* m_frameWatch = nullptr;
    int m_alpha = -1;
    bool m_placedWithFrame = false;
    // The window system tells when the pointer crosses the note's frame.
    bool m_frameTold = false;
};
