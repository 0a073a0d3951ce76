#include "setmain/FrmSetMain.h"

#include "platform/Autostart.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/texts.h"
#include "ui/Dialogs.h"
#include "ui/StoreError.h"
#include "ui/Tray.h"
#include "ui/WindowPlacement.h"
#include "ui/texts.h"
#include "ui_FrmSetMain.h"

#include <QCloseEvent>

namespace {
constexpr auto HKLM = Registry::LocalMachine;

QString tickText(bool ticked)
{
    return ticked ? Stored::Ticked : Stored::Unticked;
}
} // namespace

FrmSetMain::FrmSetMain(ModReg& reg, Autostart& autostart, Tray& tray, QWidget* parent)
    : QDialog(parent), m_reg(reg), m_autostart(autostart), m_tray(tray),
      m_ui(std::make_unique<Ui::FrmSetMain>())
{
    m_ui->setupUi(this);
    // Fixed border, no minimise or maximise, its own taskbar entry, above
    // the other windows.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    clearWindowIcon(*this);
    centreOnScreen(*this);

    // A value never stored leaves its box ticked.
    const std::pair<const char*, QCheckBox*> boxes[] = {{"IsPromt", m_ui->Check2},
                                                        {"IsRun", m_ui->Check1},
                                                        {"IsClock", m_ui->Check3},
                                                        {"IsDesk", m_ui->Check4}};
    for (const auto& [name, box] : boxes) {
        const QString value = m_reg.RegReadString(HKLM, Key::Main, QLatin1String(name));
        if (!value.isEmpty())
            box->setChecked(value.trimmed().toInt() != 0);
    }

    connect(m_ui->Command1, &QPushButton::clicked, this, &FrmSetMain::confirm);
    connect(m_ui->Command2, &QPushButton::clicked, this, &FrmSetMain::close);
}

FrmSetMain::~FrmSetMain() = default;

void FrmSetMain::reject()
{
    close();
}

void FrmSetMain::closeEvent(QCloseEvent* event)
{
    event->accept();
}

void FrmSetMain::confirm()
{
    const bool autorun = m_ui->Check1->isChecked();
    // The four boxes as one: none of them is kept when the store refuses,
    // and then the start with the session is left alone too, so that "IsRun"
    // still tells the truth about it. The dialog stays, to try again.
    ModReg::WriteBatch save(m_reg);
    m_reg.RegWriteString(HKLM, Key::Main, QStringLiteral("IsRun"), tickText(autorun));
    m_reg.RegWriteString(HKLM, Key::Main, QStringLiteral("IsPromt"),
                         tickText(m_ui->Check2->isChecked()));
    m_reg.RegWriteString(HKLM, Key::Main, QStringLiteral("IsClock"),
                         tickText(m_ui->Check3->isChecked()));
    m_reg.RegWriteString(HKLM, Key::Main, QStringLiteral("IsDesk"),
                         tickText(m_ui->Check4->isChecked()));
    if (!save.commit()) {
        Dialogs::error(this, SettingsText::NotSaved.arg(storeErrorText(m_reg.RegLastWriteError())));
        return;
    }
    const bool stored = m_autostart.setEnabled(autorun);
    // Telling the user "saved" when the store refused would lose the
    // choices silently at the next start.
    if (stored)
        m_tray.balloon(AppText::Tip, SettingsText::Saved, Tray::TrayPicture);
    else
        m_tray.balloon(AppText::Tip, SettingsText::SaveFailed, Tray::Information);
    close();
}
