#pragma once

#include "hotkeys/ModHotKey.h"

#include <QDialog>

#include <memory>

class ModReg;
class QCheckBox;
class QComboBox;
class QLineEdit;
class Tray;

namespace Ui {
class FrmSet;
}

// The hotkey dialog: eight rows of tick box, modifier and key. Whichever way
// it closes, it stores the rows and hands them to the hotkeys, which take
// effect at once.
class FrmSet : public QDialog {
    Q_OBJECT
public:
    FrmSet(ModReg& reg, Tray& tray, ModHotKey& hotkeys, QWidget* parent = nullptr);
    ~FrmSet() override;

    ModHotKey::Rows rows() const;

protected:
    // The close box, Esc, "确定" and "取消" all end here.
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the window like its close box; QDialog's own way skips the
    // close step.
    void reject() override;

private:
    void addMissingHotkeysNote();
    void loadRows();
    void enableTickedRows();
    bool storeRows();
    void showSaveFailed();
    void confirm();

    ModReg& m_reg;
    Tray& m_tray;
    ModHotKey& m_hotkeys;
    std::unique_ptr<Ui::FrmSet> m_ui;
    std::array<QCheckBox*, HotkeyTable::RowCount> m_check{};
    std::array<QComboBox*, HotkeyTable::RowCount> m_combo{};
    std::array<QLineEdit*, HotkeyTable::RowCount> m_text{};
    bool m_storedOnConfirm = false;
};
