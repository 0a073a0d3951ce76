// The timed reminder on the main window, offscreen with the fakes: the
// dialog's refusals and what it stores, the countdown on the panel, the
// card with the message, acknowledging it with and without a timed power
// action counting down, cancelling, and the daily reminder at start-up;
// the warning and the reminder sharing the card on the real timers.

#include "MainWindowFixture.h"
#include "RealTimeWindow.h"
#include "power/FrmShutPromt.h"
#include "reminder/FrmPromt.h"
#include "reminder/ReminderService.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "shutdown/ShutdownService.h"
#include "ui/StoreError.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Status label texts for an armed and an idle reminder, and the hint the dialog's text box is
// expected to show.
const QString kEnabled = u"定时提醒服务已启用"_s;
const QString kDisabled = u"定时提醒服务未启用"_s;
const QString kHint = u"在这里输入您要提醒的内容。。。"_s;

struct Fixture : MainWindowFixture {
    // The fake clock starts 300 ms into 21:59:00, and the row arithmetic below counts whole
    // seconds from 21:59:00.
    Fixture() : MainWindowFixture(QTime(21, 59, 0, 300)) {}
    QString text(const char* label) { return MainWindowFixture::text(QLatin1String(label)); }
    // Reads and writes values under the reminder's key of the fake store.
    QString stored(const char* name)
    {
        return MainWindowFixture::stored(Key::Promt, QLatin1String(name));
    }
    void store(const char* name, const QString& value)
    {
        MainWindowFixture::store(Key::Promt, QLatin1String(name), value);
    }
    FrmPromt* openDialog()
    {
        // Clicking CmdPromt is expected to create the FrmPromt as a child of the main window; the
        // result is null if it did not.
        child<QPushButton>(u"CmdPromt"_s)->click();
        return window().findChild<FrmPromt*>();
    }
    // The next second of the main window's countdowns.
    void second()
    {
        // The shutdown countdown ticks before the reminder's. In a second where both act, the
        // reminder therefore finds any warning card already up.
        p.clock.advance(1000);
        window().shutdownService().tickShut();
        window().reminderService().tick();
    }
    // Assumes a card is up; shutPromt() is null otherwise.
    QString cardText() { return window().shutPromt()->findChild<QLabel*>(u"Label2"_s)->text(); }
    QPushButton* cardButton()
    {
        return window().shutPromt()->findChild<QPushButton*>(u"Command1"_s);
    }
};

} // namespace

// Tests of the reminder on the main window. All are driven by hand through Fixture::second()
// except cardSharedOnTheRealTimers.
class TestReminder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogArms_data();
    void dialogArms();
    void dialogOpensWithTheStoredReminder();
    void notSavedIsNotArmed_data();
    void notSavedIsNotArmed();
    void firesInTheCard_data();
    void firesInTheCard();
    void acknowledge_data();
    void acknowledge();
    void cardSharedOnTheRealTimers();
    void cancelByDoubleClick();
    void dailyAtStartup_data();
    void dailyAtStartup();
};

// seconds is the picker time minus 21:59:00. For example, 22:30:00 gives 31 min = 1860 s, and
// 23:00:05 gives 1 h 1 min 5 s = 3665 s.
void TestReminder::dialogArms_data()
{
    QTest::addColumn<QTime>("picker");
    QTest::addColumn<bool>("daily");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("seconds"); // -1: refused

    // Now is 21:59:00.
    QTest::newRow("one second later: 1 s") << QTime(21, 59, 1) << false << u"喝水"_s << 1;
    // Zero seconds away counts as already past.
    QTest::newRow("this very second: refused") << QTime(21, 59, 0) << false << u"喝水"_s << -1;
    QTest::newRow("earlier today: refused") << QTime(8, 0) << false << u"喝水"_s << -1;
    // A daily time already past today is refused rather than moved to tomorrow.
    QTest::newRow("daily, earlier today: refused, not tomorrow")
        << QTime(21, 0) << true << u"喝水"_s << -1;
    QTest::newRow("daily, later today") << QTime(22, 30) << true << u"开会\n带电脑"_s << 1860;
    QTest::newRow("empty message") << QTime(23, 0, 5) << false << QString() << 3665;
}

void TestReminder::dialogArms()
{
    QFETCH(QTime, picker);
    QFETCH(bool, daily);
    QFETCH(QString, message);
    QFETCH(int, seconds);
    Fixture f;
    FrmPromt* dialog = f.openDialog();
    QVERIFY(dialog && dialog->isVisible());
    // The tray menu's item shows the same dialog, not a second one.
    f.window().menus().item(u"MMnuPromt"_s)->trigger();
    // The tray item must reuse the open dialog, so exactly one FrmPromt child exists.
    QCOMPARE(f.window().findChildren<FrmPromt*>().size(), 1);

    dialog->findChild<QTimeEdit*>(u"DTtime"_s)->setTime(picker);
    // Option2 is daily and Option1 is once, matching the "2" and "1" stored in EveryDay below.
    dialog->findChild<QRadioButton*>(daily ? u"Option2"_s : u"Option1"_s)->click();
    dialog->findChild<QPlainTextEdit*>(u"Text1"_s)->setPlainText(message);
    dialog->findChild<QPushButton*>(u"Command1"_s)->click();

    if (seconds < 0) {
        // A refused time raises one warning box and leaves the dialog open for another try.
        // Nothing is stored or armed.
        QCOMPARE(f.answers.asked.size(), 1);
        QCOMPARE(f.answers.asked[0].title, u"错误提示"_s);
        QCOMPARE(f.answers.asked[0].text, u"您输入的时间已过,请重新设置！"_s);
        QCOMPARE(f.answers.asked[0].icon, Dialogs::Icon::Warning);
        QVERIFY(dialog->isVisible());
        QCOMPARE(f.text("LblPromt"), kDisabled);
        QVERIFY(!f.child<QTimer>(u"TmrPromt"_s)->isActive());
        QVERIFY(f.stored("ProTime").isEmpty());
        QVERIFY(f.stored("Promt").isEmpty());
        return;
    }
    QVERIFY(f.answers.asked.isEmpty());
    QCOMPARE(f.text("LblPromt"), kEnabled);
    QCOMPARE(f.window().reminderService().PromtSeconds(), seconds);
    QVERIFY(f.child<QTimer>(u"TmrPromt"_s)->isActive());
    // Stored as H:mm:ss, so 22:30 becomes "22:30:00" and an hour below ten has no leading zero, as
    // in "7:05:09".
    QCOMPARE(f.stored("ProTime"), picker.toString(u"H:mm:ss"_s));
    QCOMPARE(f.stored("Promt"), message);
    QCOMPARE(f.stored("EveryDay"), daily ? u"2"_s : u"1"_s);
    // QTRY_ because the accepted dialog may be deleted later rather than at once.
    QTRY_VERIFY(!f.window().findChild<FrmPromt*>());
}

void TestReminder::notSavedIsNotArmed_data()
{
    // -1 makes the fake refuse every write; 1 lets one write through and refuses the rest with
    // code.
    QTest::addColumn<int>("writesLeft"); // -1: the store refuses every write
    QTest::addColumn<long>("code");
    QTest::newRow("read-only store") << -1 << long(Registry::AccessDenied);
    QTest::newRow("store busy") << -1 << long(Registry::Busy);
    // The time went in, the text did not: a daily reminder would come back
    // at the next start with the old text at the new time.
    QTest::newRow("disk full midway") << 1 << long(Registry::DiskFull);
}

// Whether no value or one value got written, all three stored values must read as before. The
// reminder stays off and the dialog stays open.
void TestReminder::notSavedIsNotArmed()
{
    QFETCH(int, writesLeft);
    QFETCH(long, code);
    Fixture f;
    f.store("ProTime", u"7:00:00"_s);
    f.store("Promt", u"吃药"_s);
    f.store("EveryDay", u"2"_s);
    FrmPromt* dialog = f.openDialog();
    dialog->findChild<QTimeEdit*>(u"DTtime"_s)->setTime(QTime(22, 30));
    dialog->findChild<QPlainTextEdit*>(u"Text1"_s)->setPlainText(u"喝水"_s);
    f.p.registry.refuseWritesFrom(writesLeft, code);
    dialog->findChild<QPushButton*>(u"Command1"_s)->click();

    QCOMPARE(f.answers.asked.size(), 1);
    QCOMPARE(f.answers.asked[0].title, u"错误提示"_s);
    // The error code is turned into words by storeErrorText and placed into the message.
    QCOMPARE(f.answers.asked[0].text,
             u"提醒设置未能保存(%1),定时提醒服务未启用！"_s.arg(storeErrorText(code)));
    QVERIFY(dialog->isVisible());
    QCOMPARE(f.text("LblPromt"), kDisabled);
    QVERIFY(!f.child<QTimer>(u"TmrPromt"_s)->isActive());
    // Refusal is lifted before the stored values are read back.
    f.p.registry.setRefuseWrites(false);
    QCOMPARE(f.stored("ProTime"), u"7:00:00"_s);
    QCOMPARE(f.stored("Promt"), u"吃药"_s);
    QCOMPARE(f.stored("EveryDay"), u"2"_s);
}

void TestReminder::dialogOpensWithTheStoredReminder()
{
    Fixture f;
    f.store("ProTime", u"7:05:09"_s);
    f.store("EveryDay", u"2"_s);
    f.store("Promt", u"上次的内容"_s);
    FrmPromt* dialog = f.openDialog();
    QCOMPARE(dialog->findChild<QTimeEdit*>(u"DTtime"_s)->time(), QTime(7, 5, 9));
    // EveryDay "2" loads as the daily option.
    QVERIFY(dialog->findChild<QRadioButton*>(u"Option2"_s)->isChecked());
    // The hint, not the last message.
    QCOMPARE(dialog->findChild<QPlainTextEdit*>(u"Text1"_s)->toPlainText(), kHint);
    // The dialog shows the fake clock's present date and time.
    QCOMPARE(dialog->findChild<QLabel*>(u"Label2"_s)->text(), u"2026/12/12 21:59:00"_s);
    // "关闭" stores and arms nothing.
    dialog->findChild<QTimeEdit*>(u"DTtime"_s)->setTime(QTime(23, 0));
    // Command2 closes without storing or arming, so the changed picker time is dropped.
    dialog->findChild<QPushButton*>(u"Command2"_s)->click();
    QTRY_VERIFY(!f.window().findChild<FrmPromt*>());
    QCOMPARE(f.stored("ProTime"), u"7:05:09"_s);
    QCOMPARE(f.text("LblPromt"), kDisabled);

    // Nothing stored: "一次" and the present second.
    Fixture g;
    // Only an empty value under "Prompt" is written. The once option, 21:59:00 with the 300 ms
    // dropped, and an empty text box are expected rather than the hint.
    g.store("Prompt", QString());
    dialog = g.openDialog();
    QVERIFY(dialog->findChild<QRadioButton*>(u"Option1"_s)->isChecked());
    QCOMPARE(dialog->findChild<QTimeEdit*>(u"DTtime"_s)->time(), QTime(21, 59, 0));
    QCOMPARE(dialog->findChild<QPlainTextEdit*>(u"Text1"_s)->toPlainText(), QString());
}

void TestReminder::firesInTheCard_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The card text is the prefix followed by the message unchanged, with its inner "\n" kept.
    QTest::newRow("two lines") << u"开会\n带电脑"_s << u"消息提醒:\r\n\r\n开会\n带电脑"_s;
    QTest::newRow("empty message") << QString() << u"消息提醒:\r\n\r\n"_s;
}

void TestReminder::firesInTheCard()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    Fixture f;
    f.store("Promt", u"旧的内容"_s);
    // arm(2) shows 00:00:02; the card comes on the third tick, the one after the countdown reaches
    // zero.
    f.window().reminderService().arm(2);
    QCOMPARE(f.text("Label1_1"), u"00:00:02"_s);
    // The message is read when it is due, not when it was set.
    f.store("Promt", message);
    f.second();
    QCOMPARE(f.text("Label1_1"), u"00:00:01"_s);
    f.second();
    QCOMPARE(f.text("Label1_1"), u"00:00:00"_s);
    QVERIFY(!f.window().shutPromt());
    // On the third second the countdown is past zero and the reminder fires.
    f.second();
    FrmShutPromt* card = f.window().shutPromt();
    QVERIFY(card && card->isVisible());
    QCOMPARE(f.cardText(), shown);
    QCOMPARE(f.cardButton()->text(), u"我知道啦"_s);
    // A reminder card has no count of its own, so Timer2 stays off.
    QVERIFY(!card->isWarning());
    QVERIFY(!card->findChild<QTimer*>(u"Timer2"_s)->isActive());
    // Opening the card plays the sound once.
    QCOMPARE(f.p.sound.calls.size(), 1);
    // Fired: the status stays until it is double-clicked or a new one is set.
    QCOMPARE(f.text("LblPromt"), kEnabled);
    QCOMPARE(f.text("Label1_1"), u"00:00:00"_s);
    // The reminder's timer stops once it has fired, while the status label and the zero countdown
    // stay.
    QVERIFY(!f.child<QTimer>(u"TmrPromt"_s)->isActive());
}

void TestReminder::acknowledge_data()
{
    // -1 means no power countdown; secondsBeforeReminder seconds pass before the reminder is
    // armed.
    QTest::addColumn<int>("shutSeconds"); // -1: no power countdown
    QTest::addColumn<int>("secondsBeforeReminder");
    QTest::addColumn<bool>("shutCancelled");

    QTest::newRow("no power countdown") << -1 << 0 << false;
    QTest::newRow("power counting, card a pure reminder: the power action stays")
        << 600 << 0 << false;
    // After 12 of 40 seconds, 28 remain and the warning card is expected to be up. The reminder
    // lands on it, and the button keeps cancelling the power action.
    QTest::newRow("reminder reused the warning card: its button cancels") << 40 << 12 << true;
}

void TestReminder::acknowledge()
{
    QFETCH(int, shutSeconds);
    QFETCH(int, secondsBeforeReminder);
    QFETCH(bool, shutCancelled);
    Fixture f;
    f.store("Promt", u"下班"_s);
    if (shutSeconds >= 0)
        f.window().shutdownService().arm({shutSeconds, false}, u"关闭计算机"_s, 0);
    for (int i = 0; i < secondsBeforeReminder; ++i)
        f.second();
    // Checked before the reminder is armed, so it tells whether the reminder will reuse a warning
    // card.
    const bool warning = f.window().shutPromt() != nullptr;
    // Armed at zero, it fires on the next second.
    f.window().reminderService().arm(0);
    f.second();
    QPointer<FrmShutPromt> card = f.window().shutPromt();
    QVERIFY(card);
    QCOMPARE(f.cardText(), u"消息提醒:\r\n\r\n下班"_s);
    QCOMPARE(f.cardButton()->text(), u"我知道啦"_s);
    // One card, one sound: a warning card is reused, not doubled.
    QCOMPARE(f.p.sound.calls.size(), 1);
    if (warning) {
        // The warning's own count goes on and writes its text again.
        QMetaObject::invokeMethod(card->findChild<QTimer*>(u"Timer2"_s), "timeout");
        QCOMPARE(f.cardText(), u"温馨提示:\r\n\r\n您的计算机还有29秒将 关闭计算机"_s);
    }

    f.cardButton()->click();
    QTRY_VERIFY(!card);
    // The power action keeps counting unless there was one and the button cancelled it.
    const bool counting = shutSeconds >= 0 && !shutCancelled;
    QCOMPARE(f.window().shutdownService().state().counting(), counting);
    QCOMPARE(f.text("LblShut"), counting ? u"定时关机服务已启用"_s : u"定时关机服务未启用"_s);
    for (int i = 0; i < 3; ++i) {
        // Three steps of 700 s make 2100 s, past even the 600 s countdown. A power action still
        // armed has therefore run and left two recorded calls.
        f.p.clock.advance(700 * 1000);
        f.window().shutdownService().tickShut();
    }
    QCOMPARE(f.p.power.calls.size(), counting ? 2 : 0);
}

void TestReminder::cardSharedOnTheRealTimers()
{
    // TmrShut brings up the warning, TmrPromt puts the reminder on the same
    // card (its button says so from then on), and the card's own count then
    // writes the warning again. The reminder's text stands less than a
    // second; the hand-driven tests above read it.
    RealTimeWindow t;
    // The message goes straight into the fake registry, where the reminder reads it when it fires.
    t.reg.RegWriteString(Registry::LocalMachine, Key::Promt, u"Promt"_s, u"下班"_s);
    // With 31 s to go, the warning is expected within 2.5 s. The reminder armed at 2 s then takes
    // over the card's button text.
    t.window().shutdownService().arm({31, false}, u"关闭计算机"_s, 0);
    t.window().reminderService().arm(2);
    auto card = [&t] { return t.window().shutPromt(); };
    auto buttonText = [&card] {
        return card() ? card()->findChild<QPushButton*>(u"Command1"_s)->text() : QString();
    };
    auto cardText = [&card] {
        return card() ? card()->findChild<QLabel*>(u"Label2"_s)->text() : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(card() && card()->isWarning(), 2500);
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(), u"我知道啦"_s, 4000);
    // The card's count then writes the warning text again, while the button text stays as the
    // reminder set it.
    QTRY_VERIFY_WITH_TIMEOUT(cardText().startsWith(u"温馨提示:\r\n\r\n您的计算机还有"_s), 2500);
    QVERIFY(card()->isWarning());
    QCOMPARE(t.p.sound.calls.size(), 1);

    // Its button still cancels the power action it warns of.
    QPointer<FrmShutPromt> shown = card();
    // Clicking while the card is a warning cancels the countdown, even though the button says
    // "我知道啦".
    shown->findChild<QPushButton*>(u"Command1"_s)->click();
    QTRY_VERIFY(!shown);
    QCOMPARE(t.window().findChild<QLabel*>(u"LblShut"_s)->text(), u"定时关机服务未启用"_s);
    QVERIFY(!t.window().findChild<QTimer*>(u"TmrShut"_s)->isActive());
    // Gives the real timers a further 1.5 s in which no power call may be recorded.
    QTest::qWait(1500);
    QVERIFY(t.p.power.calls.isEmpty());
}

void TestReminder::cancelByDoubleClick()
{
    Fixture f;
    f.store("Promt", u"下班"_s);
    // Armed for 5 s with one second run, so the countdown is midway when the status label is
    // double-clicked.
    f.window().reminderService().arm(5);
    f.second();
    QTest::mouseDClick(f.child(u"LblPromt"_s), Qt::LeftButton);
    QCOMPARE(f.text("LblPromt"), kDisabled);
    QCOMPARE(f.text("Label1_1"), u"00:00:00"_s);
    QVERIFY(!f.child<QTimer>(u"TmrPromt"_s)->isActive());
    // Ten more seconds pass the original due time without a card, and the stored message stays.
    for (int i = 0; i < 10; ++i)
        f.second();
    QVERIFY(!f.window().shutPromt());
    QCOMPARE(f.stored("Promt"), u"下班"_s);
}

void TestReminder::dailyAtStartup_data()
{
    QTest::addColumn<QString>("everyDay");
    QTest::addColumn<QString>("proTime");
    QTest::addColumn<int>("seconds"); // -1: not armed

    // Start-up arms only a daily reminder still ahead today: 22:00:00 minus 21:59:00 is 60 s.
    QTest::newRow("daily, later today") << "2"
                                        << "22:00:00" << 60;
    QTest::newRow("daily, passed today") << "2"
                                         << "21:00:00" << -1;
    // A once-only reminder is not re-armed at start-up, even when its time is still ahead.
    QTest::newRow("once only") << "1"
                               << "22:00:00" << -1;
}

void TestReminder::dailyAtStartup()
{
    QFETCH(QString, everyDay);
    QFETCH(QString, proTime);
    QFETCH(int, seconds);
    Fixture f;
    f.store("EveryDay", everyDay);
    f.store("ProTime", proTime);
    f.store("Promt", u"吃药"_s);
    // A daily timed shutdown is brought back after it either way.
    const QList<std::pair<const char*, const char*>> shut = {
        {"IsEveryday", "1"}, {"Op2", "True"}, {"TxtTime", "30"}, {"Style", "0"}};
    // A daily timed shutdown is stored too, so LblShut is expected on in every row.
    for (const auto& [name, value] : shut)
        f.MainWindowFixture::store(Key::Shut, QLatin1String(name), QLatin1String(value));
    // Reads the stored settings as at start-up.
    f.window().load();

    QCOMPARE(f.text("LblShut"), u"定时关机服务已启用"_s);
    QCOMPARE(f.text("LblPromt"), seconds >= 0 ? kEnabled : kDisabled);
    QCOMPARE(f.child<QTimer>(u"TmrPromt"_s)->isActive(), seconds >= 0);
    if (seconds < 0)
        return;
    QCOMPARE(f.window().reminderService().PromtSeconds(), seconds);
    // 60 s shows as 00:01:00.
    QCOMPARE(f.text("Label1_1"), u"00:01:00"_s);
    // Runs seconds + 1 ticks: 60 count down to zero and one more fires, as in firesInTheCard.
    for (int i = 0; i <= seconds; ++i)
        f.second();
    QVERIFY(f.window().shutPromt());
    QCOMPARE(f.cardText(), u"消息提醒:\r\n\r\n吃药"_s);
}

// Creates a QApplication, since the main window and its card are widgets.
QTEST_MAIN(TestReminder)
#include "tst_reminder.moc"
