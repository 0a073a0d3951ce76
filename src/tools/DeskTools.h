#pragma once

#include "platform/Platform.h"

#include <QObject>
#include <QPointer>

class FrmDest;
class FrmLocka;
class FrmTimeing;
class ModReg;
class QAction;
class QMenu;

// The desktop clock, the desktop note and the countdown timer as the main
// window reaches them: opened, toggled, and the clock's popup menu, whose
// captions and pin state live here and outlast the clock window.
class DeskTools : public QObject {
    Q_OBJECT
public:
    // clockMenu: the main window's MnuClock with MnuLck, MnuTop,
    // MnuOfficial and MnuClose.
    DeskTools(const Platform& platform, ModReg& reg, QMenu* clockMenu, QObject* parent = nullptr);
    // Open tools go with the main window; they store nothing then.
    ~DeskTools() override;

    // The start-up step: the note, then the clock, as the settings ask.
    void openAtStartup();

    // Open it (created first when it does not exist).
    void showClock();
    void showNote();
    void showTimer();
    // Close it when it is shown, else open it.
    void toggleClock();
    void toggleNote();

    FrmLocka* clock() const;
    FrmDest* note() const;
    FrmTimeing* timer() const;
    // ClockPinned: what the next drag of the clock finds.
    bool clockPinned() const { return m_pinned; }

private:
    QAction* clockItem(const char* name) const;
    void pinOrUnpin();
    void topmostOrNot();
    void openWebSite();
    void closeClock();

    Platform m_platform;
    ModReg& m_reg;
    QMenu* m_clockMenu;
    QPointer<FrmLocka> m_clock;
    QPointer<FrmDest> m_note;
    QPointer<FrmTimeing> m_timer;
    bool m_pinned = false;
};
