#include "MockSystemBus.h"
#include "platform/linux/PortalHotkeys.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Global hotkeys through the desktop portal, against a dbusmock portal on a
// private session bus: one session, the held hotkeys bound together as
// shortcuts with their combinations as preferred triggers, and a press the
// portal reports as Activated reaches the hotkey's id, and nothing else does.

namespace {
const QString kPortal = u"org.freedesktop.portal.Desktop"_s;
const QString kPortalPath = u"/org/freedesktop/portal/desktop"_s;
} // namespace

class TestPortalHotkeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void trigger_data();
    void trigger();
    void offered();
    void bindsAndAnswers_data();
    void bindsAndAnswers();
    void changesRebind();

private:
    // The portal reports a press of the shortcut.
    void press(const QString& session, const QString& shortcut);
    // The mock's log lines of one method since the start of the mock.
    QStringList calls(const QString& method) const;

    MockSystemBus m_bus;
};

void TestPortalHotkeys::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
}

void TestPortalHotkeys::cleanup()
{
    m_bus.stopTemplate();
}

void TestPortalHotkeys::press(const QString& session, const QString& shortcut)
{
    QDBusMessage signal = QDBusMessage::createMethodCall(
        kPortal, kPortalPath, u"org.freedesktop.DBus.Mock"_s, u"EmitSignal"_s);
    signal << u"org.freedesktop.portal.GlobalShortcuts"_s << u"Activated"_s << u"osta{sv}"_s
           << QVariantList{
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(session)))),
                  QVariant::fromValue(QDBusVariant(shortcut)),
                  QVariant::fromValue(QDBusVariant(qulonglong(1234))),
                  QVariant::fromValue(QDBusVariant(QVariantMap{}))};
    const QDBusMessage reply = m_bus.control().call(signal);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

QStringList TestPortalHotkeys::calls(const QString& method) const
{
    QStringList found;
    for (const QString& line : m_bus.callLog().split(u'\n')) {
        const QString call = line.section(u' ', 1);
        if (call.startsWith(method + u' ') || call == method)
            found << call;
    }
    return found;
}

void TestPortalHotkeys::trigger_data()
{
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Ctrl+1") << uint(Hotkeys::Control) << int('1') << u"CTRL+1"_s;
    QTest::newRow("Win+A: the key's own name") << uint(Hotkeys::Win) << int('A') << u"LOGO+a"_s;
    QTest::newRow("Alt+Shift+F1") << uint(Hotkeys::Alt | Hotkeys::Shift) << 0x70
                                  << u"ALT+SHIFT+F1"_s;
    QTest::newRow("keypad 1 without modifier") << uint(0) << 0x61 << u"KP_1"_s;
    QTest::newRow("no such key") << uint(Hotkeys::Control) << 0x07 << QString();
}

void TestPortalHotkeys::trigger()
{
    QFETCH(uint, modifiers);
    QFETCH(int, key);
    QFETCH(QString, expected);
    QCOMPARE(PortalHotkeys::trigger(modifiers, key), expected);
}

void TestPortalHotkeys::offered()
{
    QVERIFY(!PortalHotkeys::offered(m_bus.control(), 1000));
    QVERIFY2(m_bus.startSessionTemplate(u"global_shortcuts.py"_s, kPortal),
             qPrintable(m_bus.error()));
    QVERIFY(PortalHotkeys::offered(m_bus.control(), 1000));
}

void TestPortalHotkeys::bindsAndAnswers_data()
{
    QTest::addColumn<QString>("respond");
    QTest::newRow("answers after the call") << u"later"_s;
    QTest::newRow("answers before the call returns") << u"now"_s;
}

void TestPortalHotkeys::bindsAndAnswers()
{
    QFETCH(QString, respond);
    QVERIFY2(m_bus.startSessionTemplate(u"global_shortcuts.py"_s, kPortal,
                                        uR"({"respond": "%1"})"_s.arg(respond)),
             qPrintable(m_bus.error()));
    PortalHotkeys hotkeys(m_bus.control(), {{1, u"显示主程序"_s}, {3, u"网络校时"_s}});
    QSignalSpy pressed(&hotkeys, &Hotkeys::activated);

    // Start-up registers its rows one after another: one session, one bind.
    QVERIFY(hotkeys.registerHotkey(1, Hotkeys::Control, '1'));
    QVERIFY(hotkeys.registerHotkey(3, Hotkeys::Alt, 'T'));
    // The same combination twice would leave one of them deaf.
    QVERIFY(!hotkeys.registerHotkey(5, Hotkeys::Alt, 'T'));
    QVERIFY(!hotkeys.registerHotkey(6, Hotkeys::Alt, 0x07));
    QTRY_COMPARE(calls(u"BindShortcuts"_s).size(), 1);
    QCOMPARE(calls(u"CreateSession"_s).size(), 1);
    const QString bound = calls(u"BindShortcuts"_s).constFirst();
    for (const QString& part :
         {u"hotkey-1"_s, u"CTRL+1"_s, u"显示主程序"_s, u"hotkey-3"_s, u"ALT+t"_s, u"网络校时"_s})
        QVERIFY2(bound.contains(part), qPrintable(bound));
    QVERIFY2(!bound.contains(u"hotkey-5"_s), qPrintable(bound));
    QVERIFY(hotkeys.sessionPath().startsWith(kPortalPath + u"/session/"_s));

    press(hotkeys.sessionPath(), u"hotkey-3"_s);
    QTRY_COMPARE(pressed.size(), 1);
    QCOMPARE(pressed.constFirst().constFirst().toInt(), 3);

    // Presses of another session, of a shortcut that is not ours or of an
    // id that holds nothing are not this program's hotkeys.
    press(kPortalPath + u"/session/other/x"_s, u"hotkey-3"_s);
    press(hotkeys.sessionPath(), u"screenshot"_s);
    press(hotkeys.sessionPath(), u"hotkey-5"_s);
    press(hotkeys.sessionPath(), u"hotkey-1"_s);
    QTRY_COMPARE(pressed.size(), 2);
    QTest::qWait(200);
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed.at(1).constFirst().toInt(), 1);
}

void TestPortalHotkeys::changesRebind()
{
    QVERIFY2(m_bus.startSessionTemplate(u"global_shortcuts.py"_s, kPortal),
             qPrintable(m_bus.error()));
    PortalHotkeys hotkeys(m_bus.control(), {});
    QSignalSpy pressed(&hotkeys, &Hotkeys::activated);
    QVERIFY(hotkeys.registerHotkey(1, Hotkeys::Control, '1'));
    QVERIFY(hotkeys.registerHotkey(2, Hotkeys::Control, '2'));
    QTRY_COMPARE(calls(u"BindShortcuts"_s).size(), 1);

    // The dialog closed with row 2 unticked and row 1 on another key: the
    // shortcuts are bound again, once, and row 2's presses no longer count.
    hotkeys.unregisterHotkey(2);
    QVERIFY(hotkeys.registerHotkey(1, Hotkeys::Shift, 'Q'));
    QTRY_COMPARE(calls(u"BindShortcuts"_s).size(), 2);
    const QString rebound = calls(u"BindShortcuts"_s).at(1);
    QVERIFY2(rebound.contains(u"SHIFT+q"_s) && !rebound.contains(u"hotkey-2"_s),
             qPrintable(rebound));
    press(hotkeys.sessionPath(), u"hotkey-2"_s);
    press(hotkeys.sessionPath(), u"hotkey-1"_s);
    QTRY_COMPARE(pressed.size(), 1);
    QCOMPARE(pressed.constFirst().constFirst().toInt(), 1);
    QCOMPARE(calls(u"CreateSession"_s).size(), 1);
}

QTEST_GUILESS_MAIN(TestPortalHotkeys)
#include "tst_portalhotkeys.moc"
