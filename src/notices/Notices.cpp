#include "notices/Notices.h"

#include "notices/NoticeFetch.h"
#include "notices/NoticeFiles.h"
#include "notices/NoticeServer.h"
#include "platform/Clock.h"
#include "platform/WebPage.h"

#include <QTimer>

namespace {
const QString kTextsOnServer = QStringLiteral("/lantoshut/softcon.txt");
const QString kLinksOnServer = QStringLiteral("/lantoshut/netcon.txt");
} // namespace

Notices::Notices(Shell& shell, const CodePage& codePage, const Clock& clock, ModReg& reg,
                 QObject* parent)
    : QObject(parent), m_shell(shell), m_codePage(codePage), m_reg(reg),
      m_folder(NoticeFiles::folder()), m_fetch(new NoticeFetch(this)), m_clock(clock)
{
    m_tmeGet1 = newTimer("TmeGet1", FetchDelayMs, &Notices::tickGet1);
    m_tmeGet2 = newTimer("TmeGet2", FetchDelayMs, &Notices::tickGet2);
    m_tmrCount = newTimer("TmrCount", RefetchMs, &Notices::tickCount);
    m_tmrDdd = newTimer("TmrDdd", FirstPassMs, &Notices::turn);
    m_tickerResume = new QTimer(this);
    m_tickerResume->setSingleShot(true);
    connect(m_tickerResume, &QTimer::timeout, this, [this] {
        m_tmrDdd->start();
        turn();
    });
    connect(m_fetch, &NoticeFetch::finished, this, &Notices::onFetched);
}

Notices::~Notices() = default;

QTimer* Notices::newTimer(const char* name, int interval, void (Notices::*tick)())
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    connect(timer, &QTimer::timeout, this, tick);
    return timer;
}

void Notices::start()
{
    m_tmeGet1->start();
    m_tmrDdd->start();
    m_lastTurnMs = m_clock.bootMs();
}

void Notices::setSeen(std::function<bool()> seen)
{
    m_seen = std::move(seen);
}

void Notices::turn()
{
    tickDdd();
    m_lastTurnMs = m_clock.bootMs();
    if (m_seen && !m_seen()) {
        m_tmrDdd->stop();
        m_tickerAsleep = true;
    }
}

void Notices::tickerSeen()
{
    if (!m_tickerAsleep)
        return;
    catchUp();
    m_tickerAsleep = false;
    const qint64 into = m_clock.bootMs() - m_lastTurnMs;
    m_tickerResume->start(static_cast<int>(qMax<qint64>(0, m_tmrDdd->interval() - into)));
}

void Notices::catchUp()
{
    if (!m_tickerAsleep)
        return;
    const qint64 now = m_clock.bootMs();
    for (;;) {
        const qint64 interval = m_tmrDdd->interval();
        const qint64 missed = interval > 0 ? (now - m_lastTurnMs) / interval : 0;
        if (missed <= 0)
            return;
        const int lines = NoticeFiles::FileLineCount(textsPath());
        if (lines == 0) {
            // Without notices a turn changes nothing, not even the pace.
            m_lastTurnMs += missed * interval;
            return;
        }
        // Once the ticker goes at its later pace, a whole round of the
        // file leaves line, link and pace as they were: of many missed
        // turns only the last rounds need taking.
        if (interval == LaterPassMs && missed > 2 * lines)
            m_lastTurnMs += (missed - lines) / lines * lines * interval;
        tickDdd();
        m_lastTurnMs += interval;
    }
}

QString Notices::textsPath() const
{
    return m_folder + u'/' + NoticeFiles::TextsName;
}

QString Notices::linksPath() const
{
    return m_folder + u'/' + NoticeFiles::LinksName;
}

void Notices::tickGet1()
{
    m_tmeGet1->stop();
    m_fetchingTexts = true;
    fetchFile(kTextsOnServer, textsPath());
}

void Notices::tickGet2()
{
    m_tmeGet2->stop();
    m_fetchingTexts = false;
    fetchFile(kLinksOnServer, linksPath());
}

void Notices::fetchFile(const QString& serverPath, const QString& localPath)
{
    // The server is read afresh each time, so a changed setting is used
    // from the next round on. Without one nothing connects anywhere, and
    // the count still runs so that a server set later is found.
    // A sleeping ticker takes its missed turns with the file they would
    // have read, before the download replaces it.
    catchUp();
    const NoticeServer server = NoticeServers::configured(m_reg);
    if (!server.isSet()) {
        onFetched(false);
        return;
    }
    m_fetch->StartFetch(server, serverPath, localPath);
}

void Notices::onFetched(bool ok)
{
    m_tmrCount->start();
    // The links follow the texts they belong to, and only those.
    if (ok && m_fetchingTexts)
        m_tmeGet2->start();
    m_fetchingTexts = false;
}

void Notices::tickCount()
{
    m_tmeGet1->start();
    m_tmrCount->stop();
}

void Notices::tickDdd()
{
    const int n = NoticeFiles::FileLineCount(textsPath());
    if (n == 0)
        return;
    ++m_noticeIndex;
    const QString text = NoticeFiles::FileReadLine(m_codePage, textsPath(), m_noticeIndex);
    m_link = NoticeFiles::FileReadLine(m_codePage, linksPath(), m_noticeIndex);
    // An empty line leaves the notice before it up for one more turn.
    if (!text.isEmpty() && text != m_caption) {
        m_caption = text;
        Q_EMIT captionChanged(m_caption);
    }
    if (m_noticeIndex >= n) {
        m_noticeIndex = 0;
        m_tmrDdd->setInterval(LaterPassMs);
    }
}

void Notices::openLink()
{
    // The links come from the network: only a web page may be opened, never
    // a local file, a program or any other kind of address.
    if (!m_link.isEmpty())
        WebPage::open(m_shell, m_link);
}
