#include "platform/linux/LinuxWakeSource.h"

#include "platform/linux/SystemClock.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// What changes a file; opening, reading and closing a file only read (as
// our own reads of the store do) is left out, so reading the store after a
// wake-up never wakes us again.
constexpr std::uint32_t kWritten =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// With no instant asked for, the timer still runs, far ahead, since only an
// armed timer tells that the clock was set.
constexpr std::int64_t kFarAheadSeconds = 366LL * 24 * 3600;

bool isZoneFile(const char* name)
{
    return std::strcmp(name, "localtime") == 0 || std::strcmp(name, "timezone") == 0;
}

} // namespace

LinuxWakeSource::LinuxWakeSource(const QString& storePath, const QString& zoneFolder,
                                 QObject* parent)
    : WakeSource(parent)
{
    const QFileInfo store(storePath);
    m_storeName = QFile::encodeName(store.fileName());
    m_storeFolder = QFile::encodeName(store.absolutePath());
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_timer = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_inotify < 0 || m_timer < 0)
        return;
    // The folder, not the files: SQLite makes and deletes the log, and
    // another program may replace the database; /etc/localtime is mostly a
    // link that is replaced, not written.
    m_storeWatch = inotify_add_watch(m_inotify, m_storeFolder.constData(),
                                     kWritten | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    m_zoneWatch = inotify_add_watch(m_inotify, QFile::encodeName(zoneFolder).constData(),
                                    kWritten | IN_ONLYDIR);
    if (m_storeWatch < 0 || m_zoneWatch < 0)
        return;
    m_changes = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_changes, &QSocketNotifier::activated, this, &LinuxWakeSource::readChanges);
    m_ring = new QSocketNotifier(m_timer, QSocketNotifier::Read, this);
    connect(m_ring, &QSocketNotifier::activated, this, &LinuxWakeSource::readTimer);
    m_tells = true;
    arm();
}

LinuxWakeSource::~LinuxWakeSource()
{
    if (m_inotify >= 0)
        close(m_inotify);
    if (m_timer >= 0)
        close(m_timer);
}

void LinuxWakeSource::wakeAt(const QDateTime& instant)
{
    m_instant = instant;
    if (m_tells)
        arm();
}

void LinuxWakeSource::arm()
{
    itimerspec when{};
    if (m_instant.isValid()) {
        const qint64 ms = m_instant.toMSecsSinceEpoch();
        when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
        // 0 would disarm the timer: the first nanosecond stands for any
        // instant at or before it, which has passed anyway.
        if (when.it_value.tv_sec <= 0) {
            when.it_value.tv_sec = 0;
            when.it_value.tv_nsec = 1;
        }
    } else {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        when.it_value.tv_sec = now.tv_sec + static_cast<time_t>(kFarAheadSeconds);
    }
    // Set on an absolute instant of CLOCK_REALTIME, the timer rings once the
    // clock reaches it, also when that happened during a suspend; with
    // CANCEL_ON_SET its read fails whenever the clock is set, and the
    // kernel counts a resume from suspend as such a change too.
    if (timerfd_settime(m_timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0)
        giveUp();
}

void LinuxWakeSource::readTimer()
{
    std::uint64_t rings = 0;
    const ssize_t n = read(m_timer, &rings, sizeof rings);
    if (n == static_cast<ssize_t>(sizeof rings)) {
        m_instant = QDateTime();
        arm();
        Q_EMIT woken();
    } else if (n < 0 && errno == ECANCELED) {
        // The clock was set: the same instant is armed again, for the
        // service to move once it has looked at the new time.
        arm();
        Q_EMIT clockChanged();
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        giveUp();
        Q_EMIT clockChanged();
    }
}

void LinuxWakeSource::readChanges()
{
    alignas(inotify_event) char buffer[4096];
    bool store = false;
    bool zone = false;
    bool lost = false;
    for (;;) {
        const ssize_t n = read(m_inotify, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno != EAGAIN)
                lost = true;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were dropped: anything may have changed.
                store = zone = true;
            } else if (event->wd == m_storeWatch) {
                if (event->mask & kFolderGone) {
                    lost = true;
                } else if (event->len > 0) {
                    // The database, its -wal and -journal; never -shm, which
                    // every reader maps and writes.
                    const QByteArray name(event->name);
                    store = store || name == m_storeName ||
                            (name.startsWith(QByteArray(m_storeName + '-')) &&
                             !name.endsWith("-shm") && !emptiedLog(event->mask, name));
                }
            } else if (event->wd == m_zoneWatch) {
                if (event->mask & kFolderGone)
                    lost = true;
                else if (event->len > 0 && isZoneFile(event->name))
                    zone = true;
            }
        }
    }
    if (zone) {
        // The C library reads the zone file again only when asked, and the
        // clock keeps the offset for the rest of the second.
        tzset();
        SystemClock::zoneMayHaveChanged();
    }
    if (lost)
        giveUp();
    if (store || lost)
        Q_EMIT storeChanged();
    if (zone || lost)
        Q_EMIT clockChanged();
}

bool LinuxWakeSource::emptiedLog(std::uint32_t mask, const QByteArray& name) const
{
    // After another program's write has been copied into the database, the
    // next of our reads cuts the emptied log to nothing. That changes no
    // value (the copy was told already, as a change of the database) and
    // must not wake us for one more read.
    if (mask != IN_MODIFY || !name.endsWith("-wal"))
        return false;
    struct stat st {};
    return stat(QByteArray(m_storeFolder + '/' + name).constData(), &st) == 0 && st.st_size == 0;
}

void LinuxWakeSource::giveUp()
{
    // Nothing is told from here on: the service sees tellsChanges() false
    // at the signal that follows and looks for itself again.
    m_tells = false;
    if (m_changes)
        m_changes->setEnabled(false);
    if (m_ring)
        m_ring->setEnabled(false);
}
