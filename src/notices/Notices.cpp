#include "notices/Notices.h"

#include "notices/NoticeFetch.h"
#include "notices/NoticeFiles.h"
#include "notices/NoticeServer.h"
#include "platform/WebPage.h"

#include <QTimer>

namespace {
const QString kTextsOnServer = QStringLiteral("/lantoshut/softcon.txt");
const QString kLinksOnServer = QStringLiteral("/lantoshut/netcon.txt");
} // namespace

Notices::Notices(Shell& shell, const CodePage& codePage, ModReg& reg, QObject* parent)
    : QObject(parent), m_shell(shell), m_codePage(codePage), m_reg(reg),
      m_folder(NoticeFiles::folder()), m_fetch(new NoticeFetch(this))
{
    m_tmeGet1 = newTimer("TmeGet1", FetchDelayMs, &Notices::tickGet1);
    m_tmeGet2 = newTimer("TmeGet2", FetchDelayMs, &Notices::tickGet2);
    m_tmrCount = newTimer("TmrCount", CountMs, &Notices::tickCount);
    m_tmrDdd = newTimer("TmrDdd", FirstPassMs, &Notices::tickDdd);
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
    const NoticeServer server = NoticeServers::configured(m_reg);
    if (!server.isSet()) {
        onFetched(false);
        return;
    }
    m_fetch->StartFetch(server, serverPath, localPath);
}

void Notices::onFetched(bool ok)
{
    m_refetchTicks = 0;
    m_tmrCount->start();
    // The links follow the texts they belong to, and only those.
    if (ok && m_fetchingTexts)
        m_tmeGet2->start();
    m_fetchingTexts = false;
}

void Notices::tickCount()
{
    ++m_refetchTicks;
    if (m_refetchTicks > RefetchTicks) {
        m_tmeGet1->start();
        m_tmrCount->stop();
    }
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
