#pragma once

#include "platform/Platform.h"
#include "shutdown/ShutSchedule.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class ModReg;
class QTimer;

namespace Ui {
class FrmShut;
}

// "定时关机设置": the user picks a mode, the action and "每天"; "执行"
// stores the entries, checks them and hands the countdown to the main
// window through armed().
class FrmShut : public QWidget {
    Q_OBJECT
public:
    FrmShut(const Platform& platform, ModReg& reg, QWidget* parent = nullptr);
    ~FrmShut() override;

    // Command1, "执行".
    void execute();

Q_SIGNALS:
    // A countdown to start now; the dialog closes right after.
    void armed(const ShutSchedule::Arming& arming, const QString& actionText, std::int16_t style);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showModeFields();
    void showTimeFields(bool clock);
    void refreshClock();
    void dailyClicked(bool ticked);
    ShutSchedule::Mode mode() const;
    // The entries, the daily box and, for an idle arming, the idle time,
    // into the batch that is open.
    void storeEntries();
    void centreOnScreen();

    Platform m_platform;
    ModReg& m_reg;
    std::unique_ptr<Ui::FrmShut> m_ui;
    QTimer* m_timer1 = nullptr;
};
