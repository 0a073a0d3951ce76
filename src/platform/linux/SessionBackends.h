#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <memory>

class Clock;
class Hotkeys;
class IdleTime;

// The idle time and hotkey back ends this desktop session offers, chosen
// once at start-up. Every question asked here is bounded by a short
// time-out, so a desktop that does not answer only delays the start.
namespace SessionBackends {

// A Wayland session, whose windows this program reaches through XWayland.
bool isWayland();

// The first that answers: GNOME's idle monitor, the freedesktop screen
// saver (KDE), then the X server's screen-saver extension, which answers
// only in an X11 session.
std::unique_ptr<IdleTime> idleTime(const QDBusConnection& bus, const Clock& clock);

// X11: key grabs. Wayland: the desktop portal's global shortcuts where the
// desktop offers them, and otherwise none at all, since a grab on XWayland
// would hear only keys typed into X programs.
std::unique_ptr<Hotkeys> hotkeys(const QDBusConnection& bus, QHash<int, QString> descriptions);

} // namespace SessionBackends
