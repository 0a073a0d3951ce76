// The hotkey service: which stored rows it takes at start-up, what each id
// does when pressed, what the dialog's rows change, and the exit.

#include "FakePlatform.h"
#include "hotkeys/ModHotKey.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// "id:modifiers:key" for every held combination, by id.
QString heldText(const RecordingHotkeys& hotkeys)
{
    QStringList held;
    for (auto it = hotkeys.held.cbegin(); it != hotkeys.held.cend(); ++it)
        held << QStringLiteral("%1:%2:%3").arg(it.key()).arg(it->modifiers).arg(it->key);
    return held.join(u' ');
}

struct Fixture {
    Fixture() { reg.RegCreateKeyPath(Registry::LocalMachine, Key::FastKey); }

    // "n|ch|co|tx;…", the three values of row n.
    void store(const QString& rows)
    {
        for (const QString& row : rows.split(u';', Qt::SkipEmptyParts)) {
            const QStringList v = row.split(u'|');
            HotkeyTable::writeRow(reg, v[0].toInt(), {v[1], v[2], v[3]});
        }
    }

    FakePlatform fake;
    ModReg reg{fake.registry, fake.codePage};
    ModHotKey service{fake.hotkeys, reg, fake.codePage};
};

ModHotKey::Rows rowsOf(const QString& rows)
{
    ModHotKey::Rows result;
    for (const QString& row : rows.split(u';')) {
        const QStringList v = row.split(u'|');
        result[static_cast<std::size_t>(v[0].toInt())] = {v[1], v[2], v[3]};
    }
    return result;
}

} // namespace

class TstModHotKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUpTakesTickedRows_data();
    void startUpTakesTickedRows();
    void refusedCombinationsReportedOnce();
    void eachIdRunsItsAction();
    void dialogRowsTakeEffectAtOnce();
    void exitReleasesEverything();
};

void TstModHotKey::startUpTakesTickedRows_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("held");

    QTest::newRow("nothing stored") << ""
                                    << "";
    QTest::newRow("row 0 Ctrl+1") << "0|1|Ctrl|1"
                                  << "1:2:49";
    QTest::newRow("row n holds id n+1") << "2|1|Alt|N;7|1|Win|8"
                                        << "3:1:78 8:8:56";
    QTest::newRow("only 1 ticks a row") << "0|0|Ctrl|1;1|True|Ctrl|2;2| 1|Ctrl|3;3|1|Ctrl|4"
                                        << "4:2:52";
    QTest::newRow("empty key text is skipped") << "0|1|Alt|;1|1|Alt|2"
                                               << "2:1:50";
    QTest::newRow("ctrl in lower case is the bare key") << "0|1|ctrl|1"
                                                        << "1:0:49";
    QTest::newRow("A5 is the letter A") << "0|1|Shift|A5"
                                        << "1:4:65";
    QTest::newRow("b is key code 98") << "5|1|Alt|b"
                                      << "6:1:98";
    QTest::newRow("all eight rows")
        << "0|1|Alt|1;1|1|Alt|2;2|1|Alt|3;3|1|Alt|4;4|1|Alt|5;5|1|Alt|6;6|1|Alt|7;7|1|Alt|8"
        << "1:1:49 2:1:50 3:1:51 4:1:52 5:1:53 6:1:54 7:1:55 8:1:56";
}

void TstModHotKey::startUpTakesTickedRows()
{
    QFETCH(QString, stored);
    QFETCH(QString, held);

    Fixture f;
    f.store(stored);
    QSignalSpy failed(&f.service, &ModHotKey::registrationFailed);
    f.service.registerStored();
    QCOMPARE(heldText(f.fake.hotkeys), held);
    QCOMPARE(failed.count(), 0);
    if (held.isEmpty())
        QVERIFY(f.fake.hotkeys.calls.isEmpty());
}

void TstModHotKey::refusedCombinationsReportedOnce()
{
    Fixture f;
    // Rows 0 and 1 ask for the same combination; another program holds Alt+A.
    f.fake.hotkeys.refuse(Hotkeys::Alt, 'A');
    f.store(QStringLiteral("0|1|Ctrl|1;1|1|Ctrl|1;2|1|Alt|A;3|1|ctrl|B"));
    QSignalSpy failed(&f.service, &ModHotKey::registrationFailed);
    QSignalSpy ownRow(&f.service, &ModHotKey::heldByOwnRow);
    f.service.registerStored();

    QCOMPARE(heldText(f.fake.hotkeys), QStringLiteral("1:2:49 4:0:66"));
    // Ctrl+1 is held by our own row 0 (id 1), not by another program.
    QCOMPARE(ownRow.count(), 1);
    QCOMPARE(ownRow.at(0).at(0).toString(), QStringLiteral("Ctrl+1"));
    QCOMPARE(ownRow.at(0).at(1).toInt(), 1);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toStringList().join(u' '), QStringLiteral("Alt+A"));
    QVERIFY(!f.service.isRegistered(2));
    QVERIFY(!f.service.isRegistered(3));
}

void TstModHotKey::eachIdRunsItsAction()
{
    Fixture f;
    QList<int> ran;
    for (int id = 1; id <= 8; ++id)
        f.service.setAction(id, [&ran, id] { ran << id; });
    for (int id : {4, 1, 8, 2, 3, 5, 6, 7, 4})
        f.fake.hotkeys.fire(id);
    QCOMPARE(ran, (QList<int>{4, 1, 8, 2, 3, 5, 6, 7, 4}));

    // Ids outside the table, and an id without an action, do nothing.
    ran.clear();
    f.service.setAction(3, nullptr);
    for (int id : {0, 9, -1, 3})
        f.fake.hotkeys.fire(id);
    QVERIFY(ran.isEmpty());
}

void TstModHotKey::dialogRowsTakeEffectAtOnce()
{
    Fixture f;
    f.store(QStringLiteral("0|1|Ctrl|1;1|1|Alt|2;2|1|Shift|3;3|1|Win|4"));
    f.service.registerStored();
    f.fake.hotkeys.calls.clear();
    QSignalSpy failed(&f.service, &ModHotKey::registrationFailed);

    // Rows 0 and 1 swap their combinations, row 2 is unticked, row 3 is
    // left as it was and row 4 is newly ticked with an empty key.
    f.service.apply(rowsOf(QStringLiteral("0|1|Alt|2;1|1|Ctrl|1;2|0|Shift|3;3|1|Win|4;4|1|Alt|")));

    QCOMPARE(heldText(f.fake.hotkeys), QStringLiteral("1:1:50 2:2:49 4:8:52"));
    QCOMPARE(failed.count(), 0);
    // Changed rows are let go before any is taken; the row that did not
    // change is left alone.
    QCOMPARE(f.fake.hotkeys.calls.join(u','),
             QStringLiteral("del 1,del 2,del 3,add 1 1 50,add 2 2 49"));
}

void TstModHotKey::exitReleasesEverything()
{
    Fixture f;
    f.store(QStringLiteral("0|1|Ctrl|1;5|1|Alt|Z"));
    f.service.registerStored();
    f.service.releaseAll();
    QVERIFY(f.fake.hotkeys.held.isEmpty());

    // A dialog closed during the exit stores its rows but takes nothing.
    f.fake.hotkeys.calls.clear();
    f.service.apply(rowsOf(QStringLiteral("0|1|Ctrl|1")));
    QVERIFY(f.fake.hotkeys.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TstModHotKey)
#include "tst_modhotkey.moc"
