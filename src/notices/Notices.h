#pragma once

#include <QObject>
#include <QString>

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
//   TmrCount counts half an hour (181 ticks of 10 s) from the end of the
//            last fetch, then starts TmeGet1 again;
//   TmrDdd   the ticker: the next notice line every 10 s for the first pass
//            through the file, every 60 s after that.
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
    static constexpr int FirstPassMs = 10000;
    static constexpr int LaterPassMs = 60000;

    Notices(Shell& shell, const CodePage& codePage, ModReg& reg, QObject* parent = nullptr);
    ~Notices() override;

    // Starts TmeGet1 and TmrDdd, as the main window does when it is made.
    void start();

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

    Shell& m_shell;
    const CodePage& m_codePage;
    ModReg& m_reg;
    QString m_folder;
    NoticeFetch* m_fetch;
    QTimer* m_tmeGet1;
    QTimer* m_tmeGet2;
    QTimer* m_tmrCount;
    QTimer* m_tmrDdd;
    bool m_fetchingTexts = false;
    int m_refetchTicks = 0;
    int m_noticeIndex = 0;
    QString m_link;
    QString m_caption;
};
