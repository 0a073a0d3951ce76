#include "MockSystemBus.h"
#include "platform/linux/DBusIdleTime.h"
#include "platform/linux/SessionBackends.h"
#include "platform/linux/SystemClock.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

// The desktop idle monitors on a private session bus that this test starts:
// GNOME's and the freedesktop screen saver, mocked by dbusmock with an idle
// time that grows by itself. A look follows the desktop's idle time, sees
// new input within a second or two, and never keeps the program waiting on
// a desktop that errs or does not answer.

namespace {
struct Flavour {
    QString env;
    DBusIdleTime::Service service;
};
Flavour flavour(const QString& name)
{
    return name == "mutter"_L1 ? Flavour{name, DBusIdleTime::mutterIdleMonitor()}
                               : Flavour{name, DBusIdleTime::freedesktopScreenSaver()};
}
} // namespace

class TestDBusIdleTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void followsTheDesktop_data();
    void followsTheDesktop();
    void failingDesktop_data();
    void failingDesktop();
    void desktopStopsAnswering();
    void choosesTheFirstThatAnswers_data();
    void choosesTheFirstThatAnswers();

private:
    bool startMock(const Flavour& f, const QString& parameters = {});
    void call(const Flavour& f, const QString& method, const QVariant& arg);

    MockSystemBus m_bus;
    SystemClock m_clock;
};

void TestDBusIdleTime::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
}

void TestDBusIdleTime::cleanup()
{
    m_bus.stopTemplate();
}

bool TestDBusIdleTime::startMock(const Flavour& f, const QString& parameters)
{
    QProcessEnvironment env;
    env.insert(u"LANTOSHUT_MOCK_IDLE"_s, f.env);
    const bool started =
        m_bus.startSessionTemplate(u"idle_monitor.py"_s, f.service.name, parameters, env);
    if (!started)
        qWarning("%s", qPrintable(m_bus.error()));
    return started;
}

void TestDBusIdleTime::call(const Flavour& f, const QString& method, const QVariant& arg)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(f.service.name, f.service.path, f.service.interface, method);
    message << arg;
    const QDBusMessage reply = m_bus.control().call(message);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

void TestDBusIdleTime::followsTheDesktop_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("GNOME idle monitor") << u"mutter"_s;
    QTest::newRow("freedesktop screen saver") << u"screensaver"_s;
}

void TestDBusIdleTime::followsTheDesktop()
{
    QFETCH(QString, name);
    const Flavour f = flavour(name);
    QVERIFY(startMock(f, uR"({"idle": 90000})"_s));
    DBusIdleTime idle(f.service, m_bus.control(), m_clock);
    QVERIFY(idle.probe());

    // Milliseconds, straight from the desktop's answer.
    std::optional<std::int64_t> ms = idle.idleMs();
    QVERIFY(ms);
    QVERIFY2(*ms >= 90000 && *ms < 93000, qPrintable(QString::number(*ms)));

    // Without input the last input stays where it was, look after look, so
    // the idle watcher does not take the passing time for input.
    const std::int64_t lastInput = m_clock.bootMs() - *ms;
    QTest::qWait(1200);
    ms = idle.idleMs();
    QVERIFY(ms);
    QVERIFY2(*ms >= 91000, qPrintable(QString::number(*ms)));
    QVERIFY(std::abs(m_clock.bootMs() - *ms - lastInput) < 100);

    // A key press on the desktop shows within the next looks.
    call(f, u"SetIdletime"_s, QVariant::fromValue(qulonglong(0)));
    QTRY_VERIFY_WITH_TIMEOUT(idle.idleMs().value_or(-1) >= 0 && *idle.idleMs() < 2000, 5000);
}

void TestDBusIdleTime::failingDesktop_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::newRow("no such service") << QString();
    QTest::newRow("refuses the call") << u"error"_s;
    QTest::newRow("never answers") << u"silent"_s;
}

void TestDBusIdleTime::failingDesktop()
{
    QFETCH(QString, behaviour);
    const Flavour f = flavour(u"mutter"_s);
    if (!behaviour.isEmpty())
        QVERIFY(startMock(f, uR"({"behaviour": "%1"})"_s.arg(behaviour)));
    DBusIdleTime idle(f.service, m_bus.control(), m_clock);

    // The start-up probe waits a moment at most, then this desktop is not
    // taken; a look at it answers "cannot tell" as soon.
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!idle.probe());
    QVERIFY(!idle.idleMs());
    QVERIFY2(waited.elapsed() < 1500, qPrintable(QString::number(waited.elapsed())));
    // Looks once a second do not wait on it again.
    waited.restart();
    for (int i = 0; i < 5; ++i)
        QVERIFY(!idle.idleMs());
    QVERIFY2(waited.elapsed() < 200, qPrintable(QString::number(waited.elapsed())));
}

void TestDBusIdleTime::desktopStopsAnswering()
{
    // A desktop that worked and then fails: the last answer is not carried
    // on for ever, the watcher is told the idle time is unknown.
    const Flavour f = flavour(u"screensaver"_s);
    QVERIFY(startMock(f, uR"({"idle": 5000})"_s));
    DBusIdleTime idle(f.service, m_bus.control(), m_clock);
    QVERIFY(idle.probe());
    QVERIFY(idle.idleMs());
    call(f, u"SetBehaviour"_s, u"error"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!idle.idleMs(), 5000);
    // And it is taken again once the desktop answers again.
    call(f, u"SetBehaviour"_s, u"answer"_s);
    QTRY_VERIFY_WITH_TIMEOUT(idle.idleMs().has_value(), 15000);
}

void TestDBusIdleTime::choosesTheFirstThatAnswers_data()
{
    QTest::addColumn<QString>("mutter");      // its behaviour, empty: not there
    QTest::addColumn<QString>("screensaver"); // the same
    QTest::addColumn<qint64>("expectedSeconds");
    QTest::newRow("GNOME before the screen saver") << u"answer"_s << u"answer"_s << qint64(100);
    QTest::newRow("GNOME refuses") << u"error"_s << u"answer"_s << qint64(200);
    QTest::newRow("only the screen saver") << QString() << u"answer"_s << qint64(200);
    // Offscreen here, so the X server's extension cannot tell either.
    QTest::newRow("neither answers") << u"silent"_s << u"error"_s << qint64(-1);
}

void TestDBusIdleTime::choosesTheFirstThatAnswers()
{
    QFETCH(QString, mutter);
    QFETCH(QString, screensaver);
    QFETCH(qint64, expectedSeconds);
    if (!mutter.isEmpty())
        QVERIFY(startMock(flavour(u"mutter"_s),
                          uR"({"idle": 100000, "behaviour": "%1"})"_s.arg(mutter)));
    if (!screensaver.isEmpty())
        QVERIFY(startMock(flavour(u"screensaver"_s),
                          uR"({"idle": 200000, "behaviour": "%1"})"_s.arg(screensaver)));

    const std::unique_ptr<IdleTime> idle = SessionBackends::idleTime(m_bus.control(), m_clock);
    QVERIFY(idle);
    const std::optional<std::int64_t> ms = idle->idleMs();
    if (expectedSeconds < 0) {
        QVERIFY(!ms);
        return;
    }
    QVERIFY(ms);
    QCOMPARE(*ms / 10000, expectedSeconds / 10);
}

QTEST_GUILESS_MAIN(TestDBusIdleTime)
#include "tst_dbusidletime.moc"
