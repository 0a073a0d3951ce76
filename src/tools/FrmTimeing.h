#pragma once

#include "tools/CountdownTimer.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

class Clock;
class QTimer;
class WindowEffects;

namespace Ui {
class FrmTimeing;
}

// The countdown timer: hours and minutes in, the time left in large digits
// that take a new colour every second; pause, go on, clear. Centred and
// above other windows; nothing of it is stored.
class FrmTimeing : public QWidget {
    Q_OBJECT
public:
    FrmTimeing(const Clock& clock, WindowEffects& effects, QWidget* parent = nullptr);
    ~FrmTimeing() override;

    // Timer1.
    void tick();
    const CountdownTimer& count() const { return m_count; }
    // The display's text colour.
    QColor colour() const { return m_colour; }

    // Where the display colours come from: three numbers in [0, 1) a tick.
    // Tests put a fixed source here.
    using Random = std::function<double()>;
    void setRandom(Random random) { m_random = std::move(random); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startTiming();
    void pauseOrResume();
    void clearTiming();
    void scheduleTick();
    void showColour(const QColor& colour);

    std::unique_ptr<Ui::FrmTimeing> m_ui;
    CountdownTimer m_count;
    QTimer* m_timer1 = nullptr;
    Random m_random;
    QColor m_colour;
};
