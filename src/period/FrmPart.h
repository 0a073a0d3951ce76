#pragma once

#include <QWidget>

#include <array>
#include <memory>

class ModReg;
class QCheckBox;
class QTimeEdit;

namespace Ui {
class FrmPart;
}

// "时段关机设置": the four forbidden windows of the day. "保存" stores
// them; the checker of the main window reads them on its next tick.
class FrmPart : public QWidget {
    Q_OBJECT
public:
    explicit FrmPart(ModReg& reg, QWidget* parent = nullptr);
    ~FrmPart() override;

    // Command1, "保存".
    void save();

private:
    ModReg& m_reg;
    std::unique_ptr<Ui::FrmPart> m_ui;
    std::array<QCheckBox*, 4> m_checks{};
    std::array<QTimeEdit*, 4> m_starts{};
    std::array<QTimeEdit*, 4> m_ends{};
};
