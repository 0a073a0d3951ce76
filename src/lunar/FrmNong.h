#pragma once

#include <QDialog>

#include <memory>

class Clock;

namespace Ui {
class FrmNong;
}

// The lunar lookup dialog: converts a typed date and answers in a message
// box. It stays on top, has no close box and closes only through "关闭".
class FrmNong : public QDialog {
    Q_OBJECT
public:
    explicit FrmNong(const Clock& clock, QWidget* parent = nullptr);
    ~FrmNong() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void lookUp();
    void showToday();

    const Clock& m_clock;
    std::unique_ptr<Ui::FrmNong> m_ui;
};
