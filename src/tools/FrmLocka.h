#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QWidget>

#include <array>

class Clock;
class ModReg;
class QLabel;
class QMenu;
class QTimer;
class WindowEffects;

// The desktop clock: a borderless strip of digit pictures, hh:mm:ss, a blank
// cell, then mm/dd/yyyy, whose white pixels let the desktop show through.
// Any picture drags it unless it is pinned; the right button opens the main
// window's clock menu. Its place is stored when it closes and taken again
// when it is created. With the focus (a click, Alt+Tab) the Menu key or
// Shift+F10 open the menu and the arrow keys move it, as the mouse does.
class FrmLocka : public QWidget {
    Q_OBJECT
public:
    FrmLocka(ModReg& reg, const Clock& clock, WindowEffects& effects, QMenu* menu,
             QWidget* parent = nullptr);

    // Pinned, the clock no longer moves with the mouse. A new clock is not.
    void setPinned(bool pinned) { m_pinned = pinned; }
    bool pinned() const { return m_pinned; }

    // Timer1: the time and date on the strip.
    void tick();

    // The digit picture slot n (0 to 13) shows, or -1 while it is empty.
    int digitIn(int slot) const { return m_shown[slot]; }

    // The time and date the strip shows, as a screen reader says them.
    QString spoken() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeFromStore();
    void popupMenuAt(const QPoint& global);

    ModReg& m_reg;
    const Clock& m_clock;
    WindowEffects& m_effects;
    QMenu* m_menu;
    QTimer* m_timer1 = nullptr;
    std::array<QPixmap, 10> m_digits;
    std::array<QLabel*, 14> m_slots{};
    std::array<int, 14> m_shown{};
    QDateTime m_shownAt;
    bool m_pinned = false;
};
