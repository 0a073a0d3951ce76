#include "platform/linux/LinuxWakeSource.h"

#include "platform/linux/SystemClock.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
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
// What changes where a name leads: made, removed, renamed, replaced.
constexpr std::uint32_t kLeads = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kSelf = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kFolderGone = kSelf | IN_IGNORED | IN_UNMOUNT;

// With no instant asked for, the timer still runs, far ahead, since only an
// armed timer tells that the clock was set.
constexpr std::int64_t kFarAheadSeconds = 366LL * 24 * 3600;

// A folder full of other programs' files coming and going (a download, a
// build, a cache) must not keep us busy: after two batches of nothing but
// other names within this time, the events wait this long in the kernel.
// It is the time the service allowed itself when it looked on its own, so
// a change of the store in the middle of such a flood is still seen as
// soon as it was then.
constexpr int kPauseMs = 50;

// The kernel's limit on links followed in one path.
constexpr int kMaxLinks = 40;

bool isZoneFile(const QByteArray& name)
{
    return name == "localtime" || name == "timezone";
}

qint64 monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    if (folder == "/")
        return QByteArray(folder + name);
    return QByteArray(folder + '/' + name);
}

QByteArray parentOf(const QByteArray& folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : folder.left(slash);
}

QList<QByteArray> partsOf(const QByteArray& path)
{
    QList<QByteArray> parts = path.split('/');
    parts.removeAll(QByteArray());
    return parts;
}

} // namespace

LinuxWakeSource::LinuxWakeSource(const QString& storePath, const QString& zoneFolder,
                                 QObject* parent)
    : WakeSource(parent), m_storePath(QFile::encodeName(QFileInfo(storePath).absoluteFilePath())),
      m_zoneFolder(QFile::encodeName(zoneFolder)), m_buffer(64 * 1024)
{
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_timer = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_inotify < 0 || m_timer < 0 || !follow())
        return;
    m_changes = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_changes, &QSocketNotifier::activated, this, &LinuxWakeSource::readChanges);
    m_ring = new QSocketNotifier(m_timer, QSocketNotifier::Read, this);
    connect(m_ring, &QSocketNotifier::activated, this, &LinuxWakeSource::readTimer);
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMs);
    connect(m_pause, &QTimer::timeout, this, &LinuxWakeSource::resumeReading);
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

bool LinuxWakeSource::follow()
{
    // Walks the path as the kernel would, a part at a time, with every link
    // read and followed. Where the walk ends (the store's real folder, or
    // the last folder that exists while a part is missing) and in the
    // folder above it, every name that comes and goes is looked at: the
    // file or folder taken from there may be replaced, removed or made.
    // The folders further up and the links on the way are watched only for
    // being moved, removed or replaced themselves, so that files of other
    // programs coming and going in them (a home folder, /tmp) never wake us.
    QHash<QByteArray, Watch> wanted;
    auto want = [&](const QByteArray& path, std::uint32_t mask) -> Watch& {
        Watch& w = wanted[path];
        w.folder = path;
        w.mask |= mask;
        return w;
    };
    QList<QByteArray> todo = partsOf(m_storePath);
    QByteArray folder("/");
    QByteArray last;
    bool reached = false;
    int links = 0;
    while (!todo.isEmpty()) {
        const QByteArray part = todo.takeFirst();
        if (part == ".")
            continue;
        if (part == "..") {
            folder = parentOf(folder);
            continue;
        }
        want(folder, kSelf);
        last = part;
        const QByteArray path = joined(folder, part);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            // Missing: when it is the file itself, its folder is the
            // store's; otherwise the walk ends here until the part is made.
            reached = todo.isEmpty();
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            // Pointed elsewhere (ln -sfn), the link is replaced and its own
            // inode goes: watched itself, not through its folder.
            Watch& w = want(path, kSelf | IN_ATTRIB | IN_DONT_FOLLOW);
            w.link = true;
            if (++links > kMaxLinks)
                break;
            QByteArray target(PATH_MAX, '\0');
            const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
            if (n <= 0)
                break;
            target.truncate(n);
            if (target.startsWith('/'))
                folder = "/";
            todo = partsOf(target) + todo;
            continue;
        }
        if (todo.isEmpty()) {
            reached = true;
            break;
        }
        if (!S_ISDIR(st.st_mode))
            break;
        folder = path;
    }
    // The walk's end and the folder above it, by the names that lead on.
    // Removing a tree goes from the bottom up, and the store's file (held
    // open) keeps every folder above it from telling its own removal; each
    // step up is seen here and the walk is made again, one level higher.
    want(folder, kLeads | kSelf).leads.insert(last);
    if (folder != "/") {
        const qsizetype slash = folder.lastIndexOf('/');
        want(parentOf(folder), kLeads | kSelf).leads.insert(folder.mid(slash + 1));
    }
    if (reached) {
        Watch& w = want(folder, kWritten | kSelf);
        w.store = true;
        m_storeFolder = folder;
        m_storeName = last;
    } else {
        m_storeFolder.clear();
        m_storeName.clear();
    }
    want(m_zoneFolder, kWritten | kSelf).zone = true;

    QHash<int, Watch> watches;
    for (const Watch& wish : std::as_const(wanted)) {
        const int wd = inotify_add_watch(m_inotify, wish.folder.constData(),
                                         wish.mask | (wish.link ? 0 : IN_ONLYDIR));
        if (wd < 0) {
            // A folder gone since the walk: the watch above it tells, and
            // the path is followed again. A folder above the store that we
            // may not look into is left unwatched (it is hardly ever
            // renamed). Otherwise (no more watches to be had, the store's
            // own folder unreadable) nothing is promised.
            if ((errno == ENOENT && !wish.zone) || (errno == EACCES && !wish.store && !wish.zone))
                continue;
            return false;
        }
        // Two names of one folder (a bind mount) share a watch.
        Watch& w = watches[wd];
        w.folder = wish.folder;
        w.leads += wish.leads;
        w.store = w.store || wish.store;
        w.zone = w.zone || wish.zone;
        w.link = w.link || wish.link;
        w.mask |= wish.mask;
    }
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
        if (!watches.contains(it.key()))
            inotify_rm_watch(m_inotify, it.key());
    }
    m_watches = std::move(watches);
    return true;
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
    bool store = false;
    bool zone = false;
    bool refollow = false;
    for (;;) {
        const ssize_t n = read(m_inotify, m_buffer.data(), m_buffer.size());
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno != EAGAIN) {
                giveUp();
                store = zone = true;
            }
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(m_buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were dropped: anything may have changed, the path
                // included.
                store = zone = refollow = true;
                continue;
            }
            const auto it = m_watches.constFind(event->wd);
            if (it == m_watches.constEnd())
                continue; // a folder no longer followed
            const Watch& w = *it;
            if ((event->mask & kFolderGone) || (w.link && (event->mask & IN_ATTRIB))) {
                refollow = true;
                continue;
            }
            if (event->len == 0)
                continue;
            const QByteArray name(event->name);
            if ((event->mask & kLeads) && w.leads.contains(name))
                refollow = true;
            if (w.store && storeName(name, event->mask))
                store = true;
            if (w.zone && isZoneFile(name))
                zone = true;
        }
    }
    if (refollow && m_tells) {
        // The path may lead elsewhere now; whatever it leads to is the
        // store from here on, and may hold other values than before.
        store = true;
        if (!follow()) {
            giveUp();
            zone = true;
        }
    }
    if (zone) {
        // The C library reads the zone file again only when asked, and the
        // clock keeps the offset for the rest of the second.
        tzset();
        SystemClock::zoneMayHaveChanged();
    }
    if (!store && !zone && m_tells) {
        // Nothing of ours: when that happens again soon, let the kernel
        // gather what comes next for a while instead of waking for each.
        const qint64 now = monotonicMs();
        if (m_lastIdleBatchMs >= 0 && now - m_lastIdleBatchMs < kPauseMs) {
            m_changes->setEnabled(false);
            m_pause->start();
        }
        m_lastIdleBatchMs = now;
    }
    if (store)
        Q_EMIT storeChanged();
    if (zone)
        Q_EMIT clockChanged();
}

void LinuxWakeSource::resumeReading()
{
    if (m_tells)
        m_changes->setEnabled(true);
}

bool LinuxWakeSource::storeName(const QByteArray& name, std::uint32_t mask) const
{
    // The database and its journal (or the log of a store still in the
    // earlier write-ahead mode); never -shm, which every reader maps and
    // writes.
    if (m_storeName.isEmpty())
        return false;
    if (name == m_storeName)
        return true;
    if (!name.startsWith(QByteArray(m_storeName + '-')))
        return false;
    const QByteArray suffix = name.mid(m_storeName.size());
    if (suffix == "-journal")
        return true;
    return suffix == "-wal" && !emptiedLog(mask, name);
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
    return stat(joined(m_storeFolder, name).constData(), &st) == 0 && st.st_size == 0;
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
    if (m_pause)
        m_pause->stop();
}
