#pragma once

#include <QDialog>

#include <memory>

class Autostart;
class ModReg;
class Tray;

namespace Ui {
class FrmSetMain;
}

// "简单设置": start with the session, the desktop clock and note at
// start-up, and the 30-second warning. It only stores them; the next log-in,
// the next start and the next countdown act on them.
class FrmSetMain : public QDialog {
    Q_OBJECT
public:
    FrmSetMain(ModReg& reg, Autostart& autostart, Tray& tray, QWidget* parent = nullptr);
    ~FrmSetMain() override;

protected:
    // The close box and Esc are "取消".
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the window like its close box; QDialog's own way skips the
    // close step.
    void reject() override;

private:
    void confirm();

    ModReg& m_reg;
    Autostart& m_autostart;
    Tray& m_tray;
    std::unique_ptr<Ui::FrmSetMain> m_ui;
};
