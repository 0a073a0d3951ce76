#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Clock;
class CodePage;
class ModReg;
class NoticeFetch;
class QTimer;
class Shell;

// The notice ticker of the main window's bottom line and the downloads that
// feed it. Four timers drive it, named as the program has always named them:
//   TmeGet1  5 s after the start, and after each half-hour count: fetch the
//            notice texts;
//   TmeGet2  5 s after the texts came: fetch the links;
//   TmrCount counts half an hour (the time of 181 ticks of 10 s) from the
//            end of the last fetch, then starts TmeGet1 again; it ticks
//            once, at the end, so that a program waiting in the tray sleeps
//            meanwhile;
//   TmrDdd   the ticker: the next notice line every 10 s for the first pass
//            through the file, every 60 s after that. While no one can see
//            the line it sleeps, and the turns it missed are taken at once
//            when the line is seen again.
// Both fetch timers stop at their tick, and every end of a fetch, good or
// bad, leads to the half-hour count: a failing server is asked twice an
// hour, never every few seconds, and a slow one is never cut off by the
// next tick.
class Notices : public QObject {
    Q_OBJECT
public:
    static constexpr int FetchDelayMs = 5000;
    static constexpr int CountMs = 10000;
    static constexpr int RefetchTicks = 180;
    // The whole count: the texts are fetched again on its 181st tick.
    static constexpr int RefetchMs = CountMs * (RefetchTicks + 1);
    static constexpr int FirstPassMs = 10000;
    static constexpr int LaterPassMs = 60000;

    Notices(Shell& shell, const CodePage& codePage, const Clock& clock, ModReg& reg,
            QObject* parent = nullptr);
    ~Notices() override;

    // Starts TmeGet1 and TmrDdd, as the main window does when it is made.
    void start();

    // Whether anyone can see the ticker's line now (the main window is
    // shown). While not, the ticker stops at its next turn.
    void setSeen(std::function<bool()> seen);
    // The line can be seen again: the turns missed meanwhile are taken at
    // once, so that it shows what it would have shown, and the ticker goes
    // on at its own pace from there.
    void tickerSeen();

    // The timer ticks.
    void tickGet1();
    void tickGet2();
    void tickCount();
    void tickDdd();

    // A click on the notice label: opens the link of the notice shown when
    // it is a web address (http:// or https://); anything else does nothing.
    void openLink();

    QString caption() const { return m_caption; }
    QString link() const { return m_link; }
    int noticeIndex() const { return m_noticeIndex; }
    QString textsPath() const;
    QString linksPath() const;
    NoticeFetch& fetch() const { return *m_fetch; }

Q_SIGNALS:
    void captionChanged(const QString& caption);

private:
    QTimer* newTimer(const char* name, int interval, void (Notices::*tick)());
    void fetchFile(const QString& serverPath, const QString& localName);
    void onFetched(bool ok);
    void turn();
    // Takes the turns of a sleeping ticker that are due by now.
    void catchUp();

    Shell& m_shell;
    const CodePage& m_codePage;
    ModReg& m_reg;
    QString m_folder;
    NoticeFetch* m_fetch;
    QTimer* m_tmeGet1;
    QTimer* m_tmeGet2;
    QTimer* m_tmrCount;
    QTimer* m_tmrDdd;
    // Once, the rest of the turn a ticker that slept was in.
    QTimer* m_tickerResume;
    std::function<bool()> m_seen;
    const Clock& m_clock;
    // When the ticker took its last turn, on the clock's count since boot.
    qint64 m_lastTurnMs = 0;
    // Stopped at a turn no one could see, until the line is seen again.
    bool m_tickerAsleep = false;
    bool m_fetchingTexts = false;
    int m_noticeIndex = 0;
    QString m_link;
    QString m_caption;
};
