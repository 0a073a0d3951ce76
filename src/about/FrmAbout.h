#pragma once

#include <QDialog>

#include <memory>

class ModReg;
class Shell;

namespace Ui {
class FrmAbout;
}

// "关于本软件": who makes the program and how to reach them, the web site
// and e-mail links, and the offer to support us by setting a sponsor's
// page as the browser's start page.
class FrmAbout : public QDialog {
    Q_OBJECT
public:
    FrmAbout(Shell& shell, ModReg& reg, QWidget* parent = nullptr);
    ~FrmAbout() override;

    // Escape closes the box as its close box does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openWebSite();
    void writeMail();
    void supportUs();

    Shell& m_shell;
    ModReg& m_reg;
    std::unique_ptr<Ui::FrmAbout> m_ui;
};
