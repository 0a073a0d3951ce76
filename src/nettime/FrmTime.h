#pragma once

#include "platform/Platform.h"

#include <QDialog>

#include <memory>

class ModReg;
class QTimer;
class TimeSync;

namespace Ui {
class FrmTime;
}

// "网络校时": sets the computer's clock from public Daytime servers. A small
// always-on-top window without a close box that closes itself a few
// seconds after it has succeeded or given up.
class FrmTime : public QDialog {
    Q_OBJECT
public:
    FrmTime(const Platform& platform, ModReg& reg, QWidget* parent = nullptr);
    ~FrmTime() override;

    // Timer1: the clock label.
    void tickClock();
    // Timer2: one connection pass.
    void tickPass();
    // Timer3: the close countdown.
    void tickClose();

    const TimeSync& sync() const { return *m_sync; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startSync();

    Platform m_platform;
    ModReg& m_reg;
    std::unique_ptr<Ui::FrmTime> m_ui;
    TimeSync* m_sync = nullptr;
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;
    QTimer* m_timer3 = nullptr;
};
