// The period shutdown on the main window, offscreen with the fakes: the
// dialog's defaults, what it stores and keeps, the checker Timer1 and the
// status label, and a refused shutdown told once.

#include "MainWindowFixture.h"
#include "period/FrmPart.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "ui/StoreError.h"
#include "ui/WrapLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kEnabled = u"时段关机服务已启用,请注意时间！"_s;
const QString kDisabled = u"时段关机服务未启用,谢谢使用！"_s;

struct Fixture : MainWindowFixture {
    Fixture() : MainWindowFixture(QTime(3, 0, 0))
    {
        // The test ticks the checker itself. With nothing told by the fake
        // wake source, Timer1 looks every 50 ms, as on a system without
        // notifications.
        timer1 = window().findChild<QTimer*>(u"Timer1"_s);
        QVERIFY(timer1 && timer1->isActive());
        QCOMPARE(timer1->interval(), 50);
        timer1->stop();
    }
    QString stored(const QString& name) { return MainWindowFixture::stored(Key::Part, name); }
    void store(const QString& name, const QString& value)
    {
        MainWindowFixture::store(Key::Part, name, value);
    }
    FrmPart* openDialog()
    {
        window().findChild<QPushButton*>(u"CmdForbid"_s)->click();
        dialog = window().findChild<FrmPart*>();
        return dialog;
    }
    QCheckBox* check(int n) { return dialog->findChild<QCheckBox*>(u"Check%1"_s.arg(n)); }
    QTimeEdit* picker(int n, int end)
    {
        return dialog->findChild<QTimeEdit*>(u"DTPicker%1_%2"_s.arg(n).arg(end));
    }
    void save()
    {
        dialog->findChild<QPushButton*>(u"Command1"_s)->click();
        QTRY_VERIFY(!dialog);
    }
    QString guaji() { return window().findChild<QLabel*>(u"LblGuaji"_s)->text(); }
    void tick()
    {
        p.clock.advance(50);
        window().tickPart();
    }

    QTimer* timer1 = nullptr;
    QPointer<FrmPart> dialog;
};

} // namespace

class TestPeriod : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogDefaults();
    void savingKeepsTheTimesOfUntickedWindows();
    void cancelStoresNothing();
    void checkerAndLabel();
    void refusalToldOnce();
    void sleepsBetweenChanges();
    void notSavedIsNotInForce_data();
    void notSavedIsNotInForce();
};

void TestPeriod::dialogDefaults()
{
    Fixture f;
    f.store(u"check3"_s, u"1"_s);
    f.store(u"Start3"_s, u"14:00:00"_s);
    f.store(u"End3"_s, u"15:30:05"_s);
    f.store(u"Start1"_s, u"garbage"_s);
    FrmPart* dialog = f.openDialog();
    QVERIFY(dialog && dialog->isVisible());
    f.window().menus().item(u"MMnuSection"_s)->trigger();
    QCOMPARE(f.window().findChildren<FrmPart*>().size(), 1);
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog->windowTitle(), u"时段关机设置"_s);
    auto* note = dialog->findChild<QLabel*>(u"Label1"_s);
    QCOMPARE(note->text(),
             u"说明:\n\n设置时段关机后,将在某个时段无法正常使用您的电脑,请慎重选择！"_s);
    // Its lines break at punctuation, and it is tall enough for all of them.
    QVERIFY(qobject_cast<WrapLabel*>(note));
    QVERIFY(note->height() >= note->heightForWidth(note->width()));

    const QList<std::pair<QTime, QTime>> spans = {{QTime(0, 0, 1), QTime(6, 59, 59)},
                                                  {QTime(7, 0), QTime(12, 59, 59)},
                                                  {QTime(14, 0), QTime(15, 30, 5)},
                                                  {QTime(19, 0), QTime(23, 59, 59)}};
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(f.check(n)->isChecked(), n == 3);
        QCOMPARE(f.check(n)->text(), u"启用该时段"_s);
        QCOMPARE(f.picker(n, 0)->time(), spans[n - 1].first);
        QCOMPARE(f.picker(n, 1)->time(), spans[n - 1].second);
    }
}

void TestPeriod::savingKeepsTheTimesOfUntickedWindows()
{
    Fixture f;
    f.openDialog();
    f.check(1)->setChecked(true);
    f.picker(1, 0)->setTime(QTime(1, 0));
    f.picker(1, 1)->setTime(QTime(5, 0));
    // Unticked: its new times are not stored.
    f.picker(2, 0)->setTime(QTime(8, 0));
    f.save();
    QCOMPARE(f.stored(u"Start1"_s), u"1:00:00"_s);
    QCOMPARE(f.stored(u"End1"_s), u"5:00:00"_s);
    QVERIFY(f.stored(u"Start2"_s).isEmpty());
    QCOMPARE((QStringList{f.stored(u"check1"_s), f.stored(u"check2"_s), f.stored(u"check3"_s),
                          f.stored(u"check4"_s)}),
             (QStringList{u"1"_s, u"0"_s, u"0"_s, u"0"_s}));

    // Saved unticked later, with other times in the pickers: the stored
    // span stays, and ticking it again without touching the pickers brings
    // back the same span.
    f.openDialog();
    f.check(1)->setChecked(false);
    f.picker(1, 0)->setTime(QTime(2, 0));
    f.save();
    QCOMPARE(f.stored(u"check1"_s), u"0"_s);
    QCOMPARE(f.stored(u"Start1"_s), u"1:00:00"_s);
    f.openDialog();
    QCOMPARE(f.picker(1, 0)->time(), QTime(1, 0));
    f.check(1)->setChecked(true);
    f.save();
    QCOMPARE(f.stored(u"check1"_s), u"1"_s);
    QCOMPARE(f.stored(u"Start1"_s), u"1:00:00"_s);
    QCOMPARE(f.stored(u"End1"_s), u"5:00:00"_s);
}

void TestPeriod::cancelStoresNothing()
{
    Fixture f;
    f.openDialog();
    f.check(4)->setChecked(true);
    f.dialog->findChild<QPushButton*>(u"Command2"_s)->click();
    QTRY_VERIFY(!f.dialog);
    QVERIFY(f.stored(u"check4"_s).isEmpty());
    QVERIFY(f.stored(u"Start4"_s).isEmpty());
}

void TestPeriod::checkerAndLabel()
{
    Fixture f;
    f.tick();
    QCOMPARE(f.guaji(), kDisabled);
    QVERIFY(f.p.power.calls.isEmpty());

    // Saved in the dialog around 03:00: the next tick asks.
    f.openDialog();
    f.check(1)->setChecked(true);
    f.save();
    f.tick();
    QCOMPARE(f.guaji(), kEnabled);
    QCOMPARE(f.p.power.calls, (QStringList{u"privilege"_s, u"exit 5"_s}));
    QTRY_COMPARE(f.p.power.answered, 1);
    QVERIFY(f.tray.balloons.isEmpty());

    // No window enabled any more: the label says so again.
    f.openDialog();
    f.check(1)->setChecked(false);
    f.save();
    f.tick();
    QCOMPARE(f.guaji(), kDisabled);
    // The label reacts to no double-click.
    QTest::mouseDClick(f.window().findChild<QLabel*>(u"LblGuaji"_s), Qt::LeftButton);
    QCOMPARE(f.guaji(), kDisabled);
}

void TestPeriod::refusalToldOnce()
{
    Fixture f;
    f.p.power.refusal = {Power::Refusal::NotAllowed, u"Access denied"_s};
    f.store(u"check2"_s, u"1"_s);
    f.store(u"Start2"_s, u"2:00:00"_s);
    f.store(u"End2"_s, u"4:00:00"_s);
    for (int i = 0; i < 20 * 12; ++i)
        f.tick();
    QCOMPARE(f.p.power.calls.count(u"exit 5"_s), 3);
    QTRY_COMPARE(f.p.power.answered, 3);
    QCOMPARE(f.tray.balloons.size(), 1);
    QCOMPARE(f.tray.balloons[0].title, u"提示"_s);
    QCOMPARE(f.tray.balloons[0].text, u"关闭计算机失败:当前用户没有执行此操作的权限"_s);
}

void TestPeriod::sleepsBetweenChanges()
{
    // Where the system tells changes, the window looks once after the
    // start and then only when told.
    MainWindowFixture f(QTime(3, 0, 0));
    f.p.wakeSource.tells = true;
    auto* timer1 = f.window().findChild<QTimer*>(u"Timer1"_s);
    auto* guaji = f.child(u"LblGuaji"_s);
    QVERIFY(timer1->isActive());
    QTRY_VERIFY(!timer1->isActive());
    QCOMPARE(guaji->text(), kDisabled);
    QCOMPARE(f.p.wakeSource.asked, 1);
    QVERIFY(!f.p.wakeSource.instant.isValid());

    f.window().findChild<QPushButton*>(u"CmdForbid"_s)->click();
    auto* dialog = f.window().findChild<FrmPart*>();
    dialog->findChild<QCheckBox*>(u"Check1"_s)->setChecked(true);
    dialog->findChild<QPushButton*>(u"Command1"_s)->click();
    QVERIFY(f.p.power.calls.isEmpty());
    // The store tells of the save: the label and the request at once.
    Q_EMIT f.p.wakeSource.storeChanged();
    QCOMPARE(guaji->text(), kEnabled);
    QCOMPARE(f.p.power.calls, (QStringList{u"privilege"_s, u"exit 5"_s}));
    QCOMPARE(f.p.wakeSource.instant, f.p.clock.now().addSecs(5));
}

void TestPeriod::notSavedIsNotInForce_data()
{
    QTest::addColumn<int>("writesLeft"); // -1: the store refuses every write
    QTest::addColumn<long>("code");
    QTest::newRow("read-only store") << -1 << long(Registry::AccessDenied);
    // Window 1's times and its tick went in, the second tick did not: one
    // write at a time, the checker would shut down at the next tick.
    QTest::newRow("disk full midway") << 3 << long(Registry::DiskFull);
}

void TestPeriod::notSavedIsNotInForce()
{
    QFETCH(int, writesLeft);
    QFETCH(long, code);

    Fixture f;
    f.openDialog();
    f.check(1)->setChecked(true);
    f.p.registry.refuseWritesFrom(writesLeft, code);
    f.dialog->findChild<QPushButton*>(u"Command1"_s)->click();

    QCOMPARE(f.answers.asked.size(), 1);
    QCOMPARE(f.answers.asked[0].title, u"错误提示"_s);
    QCOMPARE(f.answers.asked[0].text, u"时段关机设置未能保存(%1)！"_s.arg(storeErrorText(code)));
    QVERIFY(f.dialog && f.dialog->isVisible());
    f.p.registry.setRefuseWrites(false);
    QVERIFY(f.stored(u"check1"_s).isEmpty());
    QVERIFY(f.stored(u"Start1"_s).isEmpty());
    f.tick();
    QCOMPARE(f.guaji(), kDisabled);
    QVERIFY(f.p.power.calls.isEmpty());
}

QTEST_MAIN(TestPeriod)
#include "tst_period.moc"
