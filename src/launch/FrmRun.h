#pragma once

#include "platform/Platform.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class ModReg;
class QLineEdit;
class QTimer;
class LaunchService;

namespace Ui {
class FrmRun;
}

// "定时启动设置": up to four files and a time today or tomorrow.
// "确定添加" hands the countdown to the main window through armed(). The
// launch list follows the four path boxes, so what opens is what the boxes
// showed; the boxes, the day and the time are stored whenever the dialog
// closes.
class FrmRun : public QWidget {
    Q_OBJECT
public:
    FrmRun(const Platform& platform, ModReg& reg, LaunchService& launch, QWidget* parent = nullptr);
    ~FrmRun() override;

    // Command1(i), "添加": the file of slot i + 1.
    void choose(int index);
    // Command2, "确定添加".
    void confirm();

Q_SIGNALS:
    // A launch due in this many seconds; the dialog closes right after.
    void armed(std::int32_t seconds);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshClock();
    // The entries as one batch; a refusal is told in "错误提示".
    bool storeEntries();
    bool m_stored = false; // by "确定添加", just before closing

    Platform m_platform;
    ModReg& m_reg;
    LaunchService& m_launch;
    std::unique_ptr<Ui::FrmRun> m_ui;
    std::array<QLineEdit*, 4> m_paths{};
    QTimer* m_timer1 = nullptr;
};
