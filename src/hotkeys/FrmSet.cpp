#include "hotkeys/FrmSet.h"

#include "hotkeys/texts.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "ui/ComboNames.h"
#include "ui/StoreError.h"
#include "ui/Tray.h"
#include "ui/WindowPlacement.h"
#include "ui/texts.h"
#include "ui_FrmSet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString kDefaultModifier = QStringLiteral("Alt");
} // namespace

FrmSet::FrmSet(ModReg& reg, Tray& tray, ModHotKey& hotkeys, QWidget* parent)
    : QDialog(parent), m_reg(reg), m_tray(tray), m_hotkeys(hotkeys),
      m_ui(std::make_unique<Ui::FrmSet>())
{
    m_ui->setupUi(this);
    nameComboBoxes(this);
    // A small tool window that stays above the others: a close box, no
    // minimise or maximise, no taskbar entry.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    if (!m_hotkeys.isAvailable())
        addMissingHotkeysNote();
    setFixedSize(size());

    for (int i = 0; i < HotkeyTable::RowCount; ++i) {
        const auto n = static_cast<std::size_t>(i);
        m_check[n] = findChild<QCheckBox*>(QStringLiteral("Check1_%1").arg(i));
        m_combo[n] = findChild<QComboBox*>(QStringLiteral("Combo1_%1").arg(i));
        m_text[n] = findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(i));
        m_combo[n]->addItems({QStringLiteral("Alt"), QStringLiteral("Ctrl"),
                              QStringLiteral("Shift"), QStringLiteral("Win")});
        m_combo[n]->setCurrentText(kDefaultModifier);
        // The box keeps what the user typed, letter for letter: no "Sh"
        // completed to "Shift", no "ctrl" turned into "Ctrl" (only the four
        // words as listed are a modifier; "ctrl" is none), and nothing typed
        // is added to the list.
        m_combo[n]->setCompleter(nullptr);
        m_combo[n]->setInsertPolicy(QComboBox::NoInsert);
        connect(m_check[n], &QCheckBox::toggled, this, &FrmSet::enableTickedRows);
    }
    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmSet::confirm);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmSet::close);

    centreOnScreen(*this);
    loadRows();
}

FrmSet::~FrmSet() = default;

void FrmSet::addMissingHotkeysNote()
{
    // Above the rows, which move down to make room; the rows stay usable,
    // so the settings are ready for an X11 session.
    auto* note = new QLabel(HotkeyText::NoGlobalShortcuts, this);
    note->setObjectName(QStringLiteral("LblNoShortcuts"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #d00000;"));
    const int room = 50;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->x(), child->y() + room);
    note->setGeometry(8, 4, width() - 16, room - 4);
    resize(width(), height() + room);
}

void FrmSet::loadRows()
{
    for (int i = 0; i < HotkeyTable::RowCount; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // A value never saved leaves the box as it is: unticked, "Alt", the
        // row's digit.
        const HotkeyRow stored = HotkeyTable::readRow(m_reg, i);
        if (!stored.ch.isEmpty())
            m_check[n]->setChecked(stored.ch.trimmed().toInt() == 1);
        if (!stored.co.isEmpty())
            m_combo[n]->setCurrentText(stored.co);
        if (!stored.tx.isEmpty())
            m_text[n]->setText(stored.tx);
    }
    enableTickedRows();
}

void FrmSet::enableTickedRows()
{
    for (std::size_t n = 0; n < m_check.size(); ++n) {
        const bool ticked = m_check[n]->isChecked();
        m_combo[n]->setEnabled(ticked);
        m_text[n]->setEnabled(ticked);
    }
}

ModHotKey::Rows FrmSet::rows() const
{
    ModHotKey::Rows rows;
    for (std::size_t n = 0; n < rows.size(); ++n)
        rows[n] = {m_check[n]->isChecked() ? Stored::Ticked : Stored::Unticked,
                   m_combo[n]->currentText(), m_text[n]->text()};
    return rows;
}

bool FrmSet::storeRows()
{
    // All eight rows as one: the next start registers what the store holds,
    // never a mixture of the old and the new rows. After the first refusal
    // the rest is not even tried.
    const ModHotKey::Rows values = rows();
    ModReg::WriteBatch save(m_reg);
    for (int i = 0; i < HotkeyTable::RowCount; ++i) {
        if (!HotkeyTable::writeRow(m_reg, i, values[static_cast<std::size_t>(i)]))
            break;
    }
    return save.commit();
}

void FrmSet::showSaveFailed()
{
    m_tray.balloon(AppText::Tip,
                   HotkeyText::SaveFailed.arg(storeErrorText(m_reg.RegLastWriteError())),
                   Tray::Information);
}

void FrmSet::confirm()
{
    if (storeRows())
        m_tray.balloon(HotkeyText::SavedTitle, HotkeyText::Saved, Tray::TrayPicture);
    else
        showSaveFailed();
    m_storedOnConfirm = true;
    close();
}

void FrmSet::reject()
{
    close();
}

void FrmSet::closeEvent(QCloseEvent* event)
{
    // Every way out keeps the rows as shown, "取消" and the close box too;
    // after "确定" they are stored already.
    if (!m_storedOnConfirm && !storeRows())
        showSaveFailed();
    m_storedOnConfirm = false;
    m_hotkeys.apply(rows());
    event->accept();
}
