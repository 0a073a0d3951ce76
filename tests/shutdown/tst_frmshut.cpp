// The timed shutdown dialog, offscreen: what it stores, what it refuses
// and with which words, the starting count it hands over, and the "每天"
// box that turns on the start with the session at once.

#include "DialogAnswers.h"
#include "FakePlatform.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "shutdown/FrmShut.h"
#include "shutdown/texts.h"
#include "ui/StoreError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr auto HKLM = Registry::LocalMachine;

struct Fixture {
    Fixture()
    {
        reg.InitDefaultSettings();
        p.clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(22, 0, 0)));
        p.clock.setBootMs(20 * 60 * 1000); // 20 minutes of uptime
    }
    FrmShut& dialog()
    {
        if (!form) {
            form = std::make_unique<FrmShut>(p.platform(), reg);
            QObject::connect(
                form.get(), &FrmShut::armed, form.get(),
                [this](const ShutSchedule::Arming& a, const QString& text, std::int16_t style) {
                    armed << a.seconds;
                    idle = a.idle;
                    actionText = text;
                    actionStyle = style;
                });
            form->show();
        }
        return *form;
    }
    template <class W> W* child(const char* name)
    {
        return dialog().findChild<W*>(QLatin1String(name));
    }
    QString stored(const char* name, const QString& key = Key::Shut)
    {
        return reg.RegReadString(HKLM, key, QLatin1String(name));
    }
    void store(const char* name, const QString& value)
    {
        reg.RegWriteString(HKLM, Key::Shut, QLatin1String(name), value);
    }
    void choose(const char* option) { child<QRadioButton>(option)->click(); }
    void execute() { child<QPushButton>("Command1")->click(); }

    FakePlatform p;
    ModReg reg{p.registry, p.codePage};
    DialogAnswers answers;
    std::unique_ptr<FrmShut> form;
    QList<int> armed;
    bool idle = false;
    QString actionText;
    std::int16_t actionStyle = 99;
};

} // namespace

class TestFrmShut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void execute_data();
    void execute();
    void storesBeforeChecking();
    void notSaved_data();
    void notSaved();
    void dailyBox();
    void typedAction();
    void loadsTheLastEntry();
    void minutesBox();
    void modeFields();
    void enterInAFieldExecutes_data();
    void enterInAFieldExecutes();
    void opensOnTheTime_data();
    void opensOnTheTime();
};

void TestFrmShut::execute_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("day");
    QTest::addColumn<QTime>("picker");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<bool>("idleReadable");
    QTest::addColumn<int>("seconds"); // -1: nothing armed
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // after a refusal: the field to put right

    const QTime any(12, 0);
    QTest::newRow("today 22:30 at 22:00")
        << "Option1" << 0 << QTime(22, 30) << "" << true << 1800 << ""
        << "";
    QTest::newRow("today equal to now: passed")
        << "Option1" << 0 << QTime(22, 0) << "" << true << -1 << "您输入的时间已过,请重新输入！"
        << "DTPicker2";
    QTest::newRow("today earlier: passed")
        << "Option1" << 0 << QTime(8, 0) << "" << true << -1 << "您输入的时间已过,请重新输入！"
        << "DTPicker2";
    QTest::newRow("tomorrow earlier: 23 h")
        << "Option1" << 1 << QTime(21, 0) << "" << true << 23 * 3600 << ""
        << "";
    QTest::newRow("tomorrow later: 25 h")
        << "Option1" << 1 << QTime(23, 0) << "" << true << 25 * 3600 << ""
        << "";
    QTest::newRow("tomorrow same time: 24 h")
        << "Option1" << 1 << QTime(22, 0) << "" << true << 86400 << ""
        << "";
    QTest::newRow("typed day: silently nothing")
        << "Option1" << -1 << QTime(23, 0) << "" << true << -1 << ""
        << "";
    QTest::newRow("delay 1440") << "Option2" << 0 << any << "1440" << true << 86400 << ""
                                << "";
    QTest::newRow("delay 1441") << "Option2" << 0 << any << "1441" << true << -1
                                << "您输入的时间大于1440分钟(24小时),请重新输入！"
                                << "Text1";
    QTest::newRow("delay of 30 digits") << "Option2" << 0 << any << QString(30, u'9') << true << -1
                                        << "您输入的时间大于1440分钟(24小时),请重新输入！"
                                        << "Text1";
    QTest::newRow("delay empty") << "Option2" << 0 << any << "" << true << -1
                                 << "您输入的时间等于零,请重新输入！"
                                 << "Text1";
    QTest::newRow("delay leading number") << "Option2" << 0 << any << "5分" << true << 300 << ""
                                          << "";
    QTest::newRow("uptime 60 min at 20 min") << "Option3" << 0 << any << "60" << true << 2400 << ""
                                             << "";
    QTest::newRow("uptime already reached")
        << "Option3" << 0 << any << "20" << true << -1 << "您的时间小于当前已开机时间,请重新输入！"
        << "Text1";
    QTest::newRow("idle 10 min") << "Option4" << 0 << any << "10" << true << 600 << ""
                                 << "";
    QTest::newRow("idle 0 min") << "Option4" << 0 << any << "0" << true << -1
                                << "您输入的时间等于零,请重新输入！"
                                << "Text1";
    QTest::newRow("idle beyond a count") << "Option4" << 0 << any << "35791395" << true << -1
                                         << "您输入的时间大于1440分钟(24小时),请重新输入！"
                                         << "Text1";
    QTest::newRow("idle without idle time")
        << "Option4" << 0 << any << "10" << false << -1
        << "当前桌面无法得知鼠标键盘的操作情况,不能使用\"无操作时\"方式,请选择其它定时方式！"
        << "Option4";
}

void TestFrmShut::execute()
{
    QFETCH(QString, option);
    QFETCH(int, day);
    QFETCH(QTime, picker);
    QFETCH(QString, minutes);
    QFETCH(bool, idleReadable);
    QFETCH(int, seconds);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    Fixture f;
    f.p.idleTime.available = idleReadable;
    f.choose(option.toLatin1().constData());
    auto* days = f.child<QComboBox>("Combo2");
    if (day < 0)
        days->setEditText(u"后天"_s);
    else
        days->setCurrentIndex(day);
    f.child<QTimeEdit>("DTPicker2")->setTime(picker);
    f.child<QLineEdit>("Text1")->setText(minutes);
    f.execute();

    QCOMPARE(f.armed, seconds < 0 ? QList<int>{} : QList<int>{seconds});
    QCOMPARE(f.answers.asked.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(f.answers.asked[0].title, u"错误提示"_s);
        QCOMPARE(f.answers.asked[0].text, message);
        QCOMPARE(f.answers.asked[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(f.answers.asked[0].buttons, Dialogs::Buttons::Ok);
        QVERIFY(f.dialog().focusWidget());
        QCOMPARE(f.dialog().focusWidget()->objectName(), focus);
        if (auto* field = qobject_cast<QLineEdit*>(f.dialog().focusWidget()))
            QCOMPARE(field->selectedText(), field->text());
    }
    // Armed: the dialog closes; refused: it stays open.
    QCOMPARE(f.dialog().isVisible(), seconds < 0);
    if (seconds >= 0) {
        QCOMPARE(f.actionText, u"关闭计算机"_s);
        QCOMPARE(f.actionStyle, std::int16_t(0));
        QCOMPARE(f.idle, option == QLatin1String("Option4"));
        QCOMPARE(f.stored("FreeTime", Key::Main), f.idle ? QString::number(seconds) : QString());
    }
}

void TestFrmShut::storesBeforeChecking()
{
    Fixture f;
    f.choose("Option2");
    f.child<QLineEdit>("Text1")->setText(u"1441"_s);
    f.child<QComboBox>("Combo1")->setCurrentIndex(1);
    f.child<QTimeEdit>("DTPicker2")->setTime(QTime(7, 5, 9));
    f.execute();
    QVERIFY(f.armed.isEmpty());
    QCOMPARE(f.stored("Op1"), u"False"_s);
    QCOMPARE(f.stored("Op2"), u"True"_s);
    QCOMPARE(f.stored("Op3"), u"False"_s);
    QCOMPARE(f.stored("Op4"), u"False"_s);
    QCOMPARE(f.stored("TxtTime"), u"1441"_s);
    QCOMPARE(f.stored("Time"), u"2026/12/12 7:05:09"_s);
    QCOMPARE(f.stored("Style"), u"1"_s);
    QCOMPARE(f.stored("IsToday"), u"0"_s);
}

void TestFrmShut::notSaved_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("writesLeft"); // -1: the store refuses every write
    QTest::addColumn<long>("code");
    QTest::newRow("read-only store") << u"Option2"_s << -1 << long(Registry::AccessDenied);
    QTest::newRow("disk full midway") << u"Option2"_s << 3 << long(Registry::DiskFull);
    // Everything of the schedule went in, the idle time did not.
    QTest::newRow("disk full at the idle time") << u"Option4"_s << 9 << long(Registry::DiskFull);
}

void TestFrmShut::notSaved()
{
    QFETCH(QString, option);
    QFETCH(int, writesLeft);
    QFETCH(long, code);

    Fixture f;
    f.store("Op1", u"True"_s);
    f.store("TxtTime", u"45"_s);
    f.store("IsEveryday", u"1"_s);
    f.dialog();
    const QStringList names = {u"Op1"_s,     u"Op2"_s,   u"Op4"_s,
                               u"TxtTime"_s, u"Style"_s, u"IsEveryday"_s};
    QStringList before;
    for (const QString& name : names)
        before << f.stored(name.toLatin1().constData());

    f.choose(option.toLatin1().constData());
    f.child<QLineEdit>("Text1")->setText(u"7"_s);
    f.child<QComboBox>("Combo1")->setCurrentIndex(1);
    f.p.registry.refuseWritesFrom(writesLeft, code);
    f.execute();

    // Told, in the dialog's own box; nothing armed, the dialog stays open.
    QCOMPARE(f.answers.asked.size(), 1);
    QCOMPARE(f.answers.asked[0].title, u"错误提示"_s);
    QCOMPARE(f.answers.asked[0].text, ShutText::NotSaved.arg(storeErrorText(code)));
    QVERIFY(f.armed.isEmpty());
    QVERIFY(f.dialog().isVisible());
    // The stored schedule is the old one, whole.
    f.p.registry.setRefuseWrites(false);
    QStringList after;
    for (const QString& name : names)
        after << f.stored(name.toLatin1().constData());
    QCOMPARE(after, before);
    QCOMPARE(f.stored("FreeTime", Key::Main), QString());

    // Once the store takes it again, "执行" stores and arms.
    f.answers.asked.clear();
    f.execute();
    QVERIFY(f.answers.asked.isEmpty());
    QCOMPARE(f.armed, QList<int>{7 * 60});
    QCOMPARE(f.stored("Op2"), option == QLatin1String("Option2") ? u"True"_s : u"False"_s);
}

void TestFrmShut::dailyBox()
{
    Fixture f;
    auto* box = f.child<QCheckBox>("Check1");
    box->click();
    QCOMPARE(f.stored("IsEveryday"), u"1"_s);
    QVERIFY(f.p.autostart.enabled);
    // Clearing it leaves the start with the session alone.
    box->click();
    QCOMPARE(f.stored("IsEveryday"), u"0"_s);
    QVERIFY(f.p.autostart.enabled);
    QCOMPARE(f.p.autostart.calls, 1);
}

void TestFrmShut::typedAction()
{
    Fixture f;
    f.choose("Option2");
    f.child<QLineEdit>("Text1")->setText(u"5"_s);
    f.child<QComboBox>("Combo1")->setEditText(u"休眠"_s);
    f.execute();
    QCOMPARE(f.stored("Style"), u"-1"_s);
    QCOMPARE(f.armed, QList<int>{300});
    QCOMPARE(f.actionStyle, std::int16_t(-1));
    QCOMPARE(f.actionText, u"休眠"_s);
}

void TestFrmShut::loadsTheLastEntry()
{
    Fixture f;
    f.store("Op1", u"False"_s);
    f.store("Op3", u"True"_s);
    f.store("Time", u"2026/12/1 6:07:08"_s);
    f.store("TxtTime", u"45"_s);
    f.store("Style", u"2"_s);
    f.store("IsToday", u"1"_s);
    f.store("IsEveryday", u"1"_s);
    QVERIFY(f.child<QRadioButton>("Option3")->isChecked());
    QCOMPARE(f.child<QTimeEdit>("DTPicker2")->time(), QTime(6, 7, 8));
    QCOMPARE(f.child<QLineEdit>("Text1")->text(), u"45"_s);
    QCOMPARE(f.child<QComboBox>("Combo1")->currentText(), u"注销计算机"_s);
    QCOMPARE(f.child<QComboBox>("Combo2")->currentIndex(), 1);
    // A stored tick counts as a click: the start with the session is
    // written again.
    QVERIFY(f.child<QCheckBox>("Check1")->isChecked());
    QVERIFY(f.p.autostart.enabled);

    // All four stored "False": no mode chosen, "执行" does nothing.
    Fixture none;
    for (const char* op : {"Op1", "Op2", "Op3", "Op4"})
        none.store(op, u"False"_s);
    none.execute();
    QVERIFY(none.armed.isEmpty());
    QVERIFY(none.answers.asked.isEmpty());
    QVERIFY(none.dialog().isVisible());
}

void TestFrmShut::minutesBox()
{
    Fixture f;
    f.choose("Option2");
    auto* text = f.child<QLineEdit>("Text1");
    text->setFocus();
    QTRY_COMPARE(text->selectedText(), u"30"_s);
    QTest::keyClicks(text, u"1a2-"_s);
    QCOMPARE(text->text(), u"12"_s);
    QTest::keyClick(text, Qt::Key_Backspace);
    QCOMPARE(text->text(), u"12"_s);
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClick(text, Qt::Key_Delete);
    QCOMPARE(text->text(), u"2"_s);
}

void TestFrmShut::modeFields()
{
    Fixture f;
    auto* label = f.child<QLabel>("Label3");
    auto* picker = f.child<QTimeEdit>("DTPicker2");
    auto* text = f.child<QLineEdit>("Text1");
    QCOMPARE(label->text(), u"自定时间："_s);
    QVERIFY(picker->isVisible() && !text->isVisible());
    const std::pair<const char*, QString> modes[] = {{"Option2", u"延迟时间："_s},
                                                     {"Option3", u"计算机开机："_s},
                                                     {"Option4", u"鼠标键盘无操作："_s}};
    for (const auto& [option, caption] : modes) {
        f.choose(option);
        QCOMPARE(label->text(), caption);
        QVERIFY(!picker->isVisible() && text->isVisible());
        QVERIFY(f.child<QLabel>("Label4")->isVisible());
    }
}

void TestFrmShut::enterInAFieldExecutes_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("the time") << u"DTPicker2"_s;
    QTest::newRow("the day") << u"Combo2"_s;
    QTest::newRow("the mode") << u"Option1"_s;
    QTest::newRow("the daily box") << u"Check1"_s;
}

void TestFrmShut::enterInAFieldExecutes()
{
    // 执行 is the window's default button: Enter wherever the focus is.
    QFETCH(QString, field);
    Fixture f;
    f.dialog().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog()));
    f.child<QTimeEdit>("DTPicker2")->setTime(QTime(22, 30));
    auto* focused = f.dialog().findChild<QWidget*>(field);
    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasFocus());
    QVERIFY(f.child<QPushButton>("Command1")->isDefault());
    QTest::keyClick(focused, Qt::Key_Return);
    QCOMPARE(f.armed, QList<int>{1800});
    QVERIFY(!f.dialog().isVisible());
}

void TestFrmShut::opensOnTheTime_data()
{
    QTest::addColumn<QString>("storedMode");
    QTest::addColumn<QString>("focus");
    QTest::newRow("clock time") << u"Op1"_s << u"DTPicker2"_s;
    QTest::newRow("delay") << u"Op2"_s << u"Text1"_s;
    QTest::newRow("idle") << u"Op4"_s << u"Text1"_s;
}

void TestFrmShut::opensOnTheTime()
{
    // The window opens on the field to type, and its clock shows the time
    // as the main window does, with two-digit hours.
    QFETCH(QString, storedMode);
    QFETCH(QString, focus);
    Fixture f;
    f.p.clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(0, 28, 9)));
    for (const char* op : {"Op1", "Op2", "Op3", "Op4"})
        f.store(op, QLatin1String(op) == storedMode ? u"True"_s : u"False"_s);
    QCOMPARE(f.dialog().focusWidget()->objectName(), focus);
    QCOMPARE(f.child<QLabel>("Label2_0")->text(), u"00:28:09"_s);
}

QTEST_MAIN(TestFrmShut)
#include "tst_frmshut.moc"
