/*
 * Keeps one guarded pointer per tool window and opens each through a helper that creates it when
 * needed and lets it delete itself on close, so a closed tool leaves a null pointer and the next
 * open builds a fresh window. The clock menu's items are bound by object name in the constructor.
 * Their captions are read back as the current pin and topmost state, and the pin state is also
 * kept here so it outlasts the clock window.
 */
#include "tools/DeskTools.h"

#include "platform/WebPage.h"
#include "platform/WindowEffects.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "tools/FrmDest.h"
#include "tools/FrmLocka.h"
#include "tools/FrmTimeing.h"
#include "tools/texts.h"

#include <QAction>
#include <QMenu>

namespace {
// Shown modeless, created first when it does not exist; it is destroyed
// again when it closes.
template <class Window> Window* open(QPointer<Window>& slot, auto make)
{
    Window* window = slot.data();
    // The QPointer turns null once a window has deleted itself on close, so this branch also
    // rebuilds a tool the user has closed.
    if (!window) {
        window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        slot = window;
    }
    window->show();
    window->raise();
    return window;
}
} // namespace

DeskTools::DeskTools(const Platform& platform, ModReg& reg, QMenu* clockMenu, QObject* parent)
    : QObject(parent), m_platform(platform), m_reg(reg), m_clockMenu(clockMenu)
{
    // Items the menu lacks, or a null menu, are skipped and get no connection.
    const auto on = [this](const char* name, void (DeskTools::*slot)()) {
        if (QAction* item = clockItem(name))
            connect(item, &QAction::triggered, this, slot);
    };
    on("MnuLck", &DeskTools::pinOrUnpin);
    on("MnuTop", &DeskTools::topmostOrNot);
    on("MnuOfficial", &DeskTools::openWebSite);
    on("MnuClose", &DeskTools::closeClock);
}

DeskTools::~DeskTools()
{
    // Deleting directly skips closeEvent, so the clock stores no place here; a pointer already
    // nulled by a close deletes nothing.
    delete m_clock.data();
    delete m_note.data();
    delete m_timer.data();
}

FrmLocka* DeskTools::clock() const
{
    return m_clock.data();
}

FrmDest* DeskTools::note() const
{
    return m_note.data();
}

FrmTimeing* DeskTools::timer() const
{
    return m_timer.data();
}

QAction* DeskTools::clockItem(const char* name) const
{
    return m_clockMenu ? m_clockMenu->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

void DeskTools::openAtStartup()
{
    const auto option = [this](const char* name) {
        return m_reg.RegReadString(Registry::LocalMachine, Key::Main, QLatin1String(name)) ==
               Stored::Ticked;
    };
    if (option("IsDesk"))
        showNote();
    if (option("IsClock"))
        showClock();
}

void DeskTools::showClock()
{
    // Taken before open, because open fills the slot.
    const bool created = !m_clock;
    open(m_clock, [this] {
        return new FrmLocka(m_reg, m_platform.clock, m_platform.windowEffects, m_clockMenu);
    });
    // A new clock is always movable, whatever the menu shows.
    if (created)
        m_pinned = false;
}

void DeskTools::showNote()
{
    open(m_note, [this] { return new FrmDest(m_platform.windowEffects); });
}

void DeskTools::showTimer()
{
    open(m_timer, [this] {
        return new FrmTimeing(m_platform.clock, m_platform.windowEffects);
    })->activateWindow();
}

void DeskTools::toggleClock()
{
    // The close deletes the window through WA_DeleteOnClose, and the clock's close stores its
    // place first.
    if (FrmLocka* clock = m_clock.data(); clock && clock->isVisible())
        clock->close();
    else
        showClock();
}

void DeskTools::toggleNote()
{
    if (FrmDest* note = m_note.data(); note && note->isVisible())
        note->close();
    else
        showNote();
}

void DeskTools::pinOrUnpin()
{
    QAction* item = clockItem("MnuLck");
    // The caption is the state: a caption of Pin means the clock is unpinned now, so the click
    // pins it and the caption turns to Unpin.
    m_pinned = item->text() == ToolText::Pin;
    item->setText(m_pinned ? ToolText::Unpin : ToolText::Pin);
    if (FrmLocka* clock = m_clock.data())
        clock->setPinned(m_pinned);
}

void DeskTools::topmostOrNot()
{
    QAction* item = clockItem("MnuTop");
    // No topmost flag is kept here; only the caption remembers it, and a clock created later is
    // not made topmost from it.
    const bool on = item->text() == ToolText::OnTop;
    item->setText(on ? ToolText::NotOnTop : ToolText::OnTop);
    if (FrmLocka* clock = m_clock.data())
        m_platform.windowEffects.setTopmost(*clock, on);
}

void DeskTools::openWebSite()
{
    WebPage::open(m_platform.shell, WebPage::productSite());
}

void DeskTools::closeClock()
{
    if (FrmLocka* clock = m_clock.data())
        clock->close();
}
