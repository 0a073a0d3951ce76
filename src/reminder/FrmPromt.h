#pragma once

#include "platform/Platform.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class ModReg;
class QTimer;

namespace Ui {
class FrmPromt;
}

// "定时提醒设置": the user sets a time of day, once or every day, and the
// message. "添加提醒" hands the countdown to the main window through
// armed() and stores the reminder.
class FrmPromt : public QWidget {
    Q_OBJECT
public:
    FrmPromt(const Platform& platform, ModReg& reg, QWidget* parent = nullptr);
    ~FrmPromt() override;

    // Command1, "添加提醒".
    void addReminder();

Q_SIGNALS:
    // A reminder due in this many seconds; the dialog closes right after.
    void armed(std::int32_t seconds);

private:
    void refreshClock();

    Platform m_platform;
    ModReg& m_reg;
    std::unique_ptr<Ui::FrmPromt> m_ui;
    QTimer* m_timer1 = nullptr;
};
