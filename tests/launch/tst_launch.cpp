// The timed launch on the main window, offscreen with the fakes: the
// dialog's day arithmetic and what it stores, the launch list following the
// path boxes (also those brought back from the store), the file dialog,
// the countdown on the panel past 24 hours, and what is opened at zero.

#include "MainWindowFixture.h"
#include "launch/FrmRun.h"
#include "launch/LaunchService.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr auto HKLM = Registry::LocalMachine;
const QString kEnabled = u"定时启动服务已启用"_s;
const QString kDisabled = u"定时启动服务未启用"_s;
const QString kPlaceholder = u"点击添加添加程序路径..."_s;

struct Fixture : MainWindowFixture {
    Fixture() : MainWindowFixture(QTime(10, 0, 0, 600)) {}
    QString text(const char* label) { return MainWindowFixture::text(QLatin1String(label)); }
    QString stored(const QString& name) { return MainWindowFixture::stored(Key::RunPath, name); }
    void store(const QString& name, const QString& value)
    {
        MainWindowFixture::store(Key::RunPath, name, value);
    }
    FrmRun* openDialog()
    {
        child<QPushButton>(u"CmdRun"_s)->click();
        dialog = window().findChild<FrmRun*>();
        return dialog;
    }
    template <class W> W* field(const QString& name) { return dialog->findChild<W*>(name); }
    QLineEdit* box(int i) { return field<QLineEdit>(u"Text1_%1"_s.arg(i)); }
    void second()
    {
        p.clock.advance(1000);
        window().launchService().tick();
    }

    QPointer<FrmRun> dialog;
};

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void confirm_data();
    void confirm();
    void boxesFromTheStoreAreTheLaunchList();
    void chooseFile();
    void closingStoresAndArmsNothing();
    void notSavedIsNotArmed();
    void opensAtZero();
    void cancelByDoubleClick();
};

void TestLaunch::confirm_data()
{
    QTest::addColumn<bool>("tomorrow");
    QTest::addColumn<QTime>("picker");
    QTest::addColumn<int>("seconds"); // -1: refused
    QTest::addColumn<QString>("shownNextSecond");

    // Now is 10:00:00.
    QTest::newRow("today 11:00") << false << QTime(11, 0) << 3600 << "00:59:59";
    QTest::newRow("today, this very second: refused") << false << QTime(10, 0) << -1 << "";
    QTest::newRow("today 09:00: refused") << false << QTime(9, 0) << -1 << "";
    QTest::newRow("tomorrow, this very second: a day")
        << true << QTime(10, 0) << 86400 << "23:59:59";
    QTest::newRow("tomorrow 09:00") << true << QTime(9, 0) << 86400 - 3600 << "22:59:59";
    QTest::newRow("tomorrow 11:00: total hours")
        << true << QTime(11, 0) << 86400 + 3600 << "24:59:59";
    QTest::newRow("tomorrow 09:59:59: two days less a second")
        << true << QTime(9, 59, 59) << 86399 << "23:59:58";
    QTest::newRow("tomorrow 10:00:01") << true << QTime(10, 0, 1) << 86401 << "24:00:00";
}

void TestLaunch::confirm()
{
    QFETCH(bool, tomorrow);
    QFETCH(QTime, picker);
    QFETCH(int, seconds);
    QFETCH(QString, shownNextSecond);
    Fixture f;
    QVERIFY(f.openDialog() && f.dialog->isVisible());
    f.window().menus().item(u"MMnuRun"_s)->trigger();
    QCOMPARE(f.window().findChildren<FrmRun*>().size(), 1);
    f.field<QRadioButton>(tomorrow ? u"Option2"_s : u"Option1"_s)->click();
    f.field<QTimeEdit>(u"DTPicker1"_s)->setTime(picker);
    f.box(2)->setText(u"/opt/tool"_s);
    f.field<QPushButton>(u"Command2"_s)->click();

    if (seconds < 0) {
        QCOMPARE(f.answers.asked.size(), 1);
        QCOMPARE(f.answers.asked[0].title, u"错误提示"_s);
        QCOMPARE(f.answers.asked[0].text, u"您输入的时间已过,请重新设置！"_s);
        QCOMPARE(f.answers.asked[0].icon, Dialogs::Icon::Warning);
        QVERIFY(f.dialog && f.dialog->isVisible());
        QCOMPARE(f.text("LblRun"), kDisabled);
        QVERIFY(!f.child<QTimer>(u"TmrRun"_s)->isActive());
        QCOMPARE(f.stored(u"Run3"_s), kPlaceholder);
        QVERIFY(f.stored(u"op1"_s).isEmpty());
        return;
    }
    QVERIFY(f.answers.asked.isEmpty());
    QCOMPARE(f.text("LblRun"), kEnabled);
    QCOMPARE(f.window().launchService().RunSeconds(), seconds);
    QVERIFY(f.child<QTimer>(u"TmrRun"_s)->isActive());
    QTRY_VERIFY(!f.dialog);
    QCOMPARE(f.stored(u"Run3"_s), u"/opt/tool"_s);
    QCOMPARE(f.stored(u"Run1"_s), kPlaceholder);
    QCOMPARE(f.stored(u"op1"_s), tomorrow ? u"False"_s : u"True"_s);
    QCOMPARE(f.stored(u"op2"_s), tomorrow ? u"True"_s : u"False"_s);
    QCOMPARE(f.stored(u"time"_s), u"2026/12/12 "_s + picker.toString(u"H:mm:ss"_s));
    // The panel counts down, from 24 hours on in total hours.
    f.second();
    QCOMPARE(f.text("Label1_3"), shownNextSecond);
}

void TestLaunch::boxesFromTheStoreAreTheLaunchList()
{
    Fixture f;
    f.store(u"op1"_s, u"False"_s);
    f.store(u"op2"_s, u"True"_s);
    f.store(u"time"_s, u"2026/12/1 8:30:00"_s);
    f.store(u"Run1"_s, u"/home/u/文档/报告 最终版.doc"_s);
    f.reg.RegDeleteValueName(HKLM, Key::RunPath, u"Run3"_s);
    f.openDialog();
    QVERIFY(f.field<QRadioButton>(u"Option2"_s)->isChecked());
    QVERIFY(!f.field<QRadioButton>(u"Option1"_s)->isChecked());
    QCOMPARE(f.field<QTimeEdit>(u"DTPicker1"_s)->time(), QTime(8, 30));
    QCOMPARE(f.field<QLabel>(u"Label1"_s)->text(), u"系统时间:2026/12/12 10:00:00"_s);
    const QStringList boxes{u"/home/u/文档/报告 最终版.doc"_s, kPlaceholder, QString(),
                            kPlaceholder};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(f.box(i)->text(), boxes[i]);
        QCOMPARE(f.window().launchService().RunPath(i + 1), boxes[i]);
    }
    // A path typed by hand is what its slot opens.
    f.box(3)->end(false);
    QTest::keyClicks(f.box(3), u"x"_s);
    QCOMPARE(f.window().launchService().RunPath(4), kPlaceholder + u"x"_s);

    // Both options stored "False": none chosen, and "确定添加" does nothing.
    Fixture g;
    g.store(u"op1"_s, u"False"_s);
    g.store(u"op2"_s, u"False"_s);
    g.openDialog();
    g.field<QPushButton>(u"Command2"_s)->click();
    QVERIFY(g.dialog && g.dialog->isVisible());
    QVERIFY(g.answers.asked.isEmpty());
    QCOMPARE(g.text("LblRun"), kDisabled);
}

void TestLaunch::chooseFile()
{
    Fixture f;
    f.openDialog();
    f.answers.nextFiles << u"/usr/bin/my tool"_s << QString();
    f.field<QPushButton>(u"Command1_2"_s)->click();
    QCOMPARE(f.answers.filesAsked.size(), 1);
    QCOMPARE(f.answers.filesAsked[0].title, u"打开程序"_s);
    QCOMPARE(f.answers.filesAsked[0].filter, u"所有文件(*.*)"_s + QChar(0) + u"*.*"_s);
    QCOMPARE(f.box(2)->text(), u"/usr/bin/my tool"_s);
    QCOMPARE(f.window().launchService().RunPath(3), u"/usr/bin/my tool"_s);
    // Cancelling the file dialog empties the slot and its box.
    f.field<QPushButton>(u"Command1_0"_s)->click();
    QCOMPARE(f.box(0)->text(), QString());
    QCOMPARE(f.window().launchService().RunPath(1), QString());
}

void TestLaunch::notSavedIsNotArmed()
{
    Fixture f;
    f.openDialog();
    f.field<QRadioButton>(u"Option2"_s)->click();
    f.field<QTimeEdit>(u"DTPicker1"_s)->setTime(QTime(7, 0));
    f.box(0)->setText(u"/opt/a"_s);
    f.box(2)->setText(u"/opt/tool"_s);
    // Two slots go in, then the disk is full.
    f.p.registry.refuseWritesAfter(2, Registry::DiskFull);
    f.field<QPushButton>(u"Command2"_s)->click();

    const QString told = u"定时启动设置未能保存(磁盘已满)！"_s;
    QCOMPARE(f.answers.asked.size(), 1);
    QCOMPARE(f.answers.asked[0].title, u"错误提示"_s);
    QCOMPARE(f.answers.asked[0].text, told);
    QVERIFY(f.dialog && f.dialog->isVisible());
    QCOMPARE(f.text("LblRun"), kDisabled);
    QVERIFY(!f.child<QTimer>(u"TmrRun"_s)->isActive());
    QCOMPARE(f.stored(u"Run1"_s), kPlaceholder);
    QVERIFY(f.stored(u"op2"_s).isEmpty());

    // Closing still stores and is told when the store refuses, but the
    // dialog does not hold the user back.
    f.p.registry.setRefuseWrites(true, Registry::AccessDenied);
    f.dialog->close();
    QTRY_VERIFY(!f.dialog);
    QCOMPARE(f.answers.asked.size(), 2);
    QCOMPARE(f.answers.asked[1].text, u"定时启动设置未能保存(设置文件不可写)！"_s);
    f.p.registry.setRefuseWrites(false);
    QCOMPARE(f.stored(u"Run1"_s), kPlaceholder);
}

void TestLaunch::closingStoresAndArmsNothing()
{
    for (const bool byButton : {true, false}) {
        Fixture f;
        f.openDialog();
        f.field<QRadioButton>(u"Option2"_s)->click();
        f.field<QTimeEdit>(u"DTPicker1"_s)->setTime(QTime(7, 15, 30));
        f.box(0)->setText(u"/opt/a"_s);
        if (byButton)
            f.field<QPushButton>(u"Command3"_s)->click();
        else
            f.dialog->close(); // the close box
        QTRY_VERIFY(!f.dialog);
        QCOMPARE(f.stored(u"Run1"_s), u"/opt/a"_s);
        QCOMPARE(f.stored(u"Run2"_s), kPlaceholder);
        QCOMPARE(f.stored(u"op1"_s), u"False"_s);
        QCOMPARE(f.stored(u"op2"_s), u"True"_s);
        QCOMPARE(f.stored(u"time"_s), u"2026/12/12 7:15:30"_s);
        QCOMPARE(f.text("LblRun"), kDisabled);
        QVERIFY(!f.child<QTimer>(u"TmrRun"_s)->isActive());
    }
}

void TestLaunch::opensAtZero()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto makeFile = [&](const QString& name, bool executable) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return file.fileName();
    };
    const QString program = makeFile(u"工具 v2"_s, true);
    const QString document = makeFile(u"清单.txt"_s, false);
    const QString gone = dir.filePath(u"已删除.exe"_s);

    // The boxes as an earlier run left them in the store.
    Fixture f;
    f.store(u"Run1"_s, gone);
    f.store(u"Run2"_s, document);
    f.store(u"Run4"_s, program);
    f.openDialog();
    f.field<QTimeEdit>(u"DTPicker1"_s)->setTime(QTime(10, 0, 2));
    f.field<QPushButton>(u"Command2"_s)->click();
    QCOMPARE(f.window().launchService().RunSeconds(), 2);
    f.second();
    f.second();
    QCOMPARE(f.text("Label1_3"), u"00:00:00"_s);
    QVERIFY(f.p.shell.opened.isEmpty() && f.p.shell.started.isEmpty());
    f.second();
    QCOMPARE(f.p.shell.opened, QStringList{document});
    QCOMPARE(f.p.shell.started.size(), 1);
    QCOMPARE(f.p.shell.started[0].program, program);
    QCOMPARE(f.p.shell.started[0].workingDirectory, dir.path());
    QCOMPARE(f.tray.balloons.size(), 1);
    QCOMPARE(f.tray.balloons[0].title, u"提示"_s);
    QVERIFY(f.tray.balloons[0].text.contains(gone));
    QVERIFY(!f.tray.balloons[0].text.contains(document));
    QCOMPARE(f.text("LblRun"), kEnabled);
    QVERIFY(!f.child<QTimer>(u"TmrRun"_s)->isActive());
    // Once only.
    for (int i = 0; i < 5; ++i)
        f.second();
    QCOMPARE(f.p.shell.opened.size() + f.p.shell.started.size(), 2);
}

void TestLaunch::cancelByDoubleClick()
{
    Fixture f;
    f.window().launchService().arm(3);
    f.second();
    QTest::mouseDClick(f.child(u"LblRun"_s), Qt::LeftButton);
    QCOMPARE(f.text("LblRun"), kDisabled);
    QCOMPARE(f.text("Label1_3"), u"00:00:00"_s);
    QVERIFY(!f.child<QTimer>(u"TmrRun"_s)->isActive());
    for (int i = 0; i < 5; ++i)
        f.second();
    QVERIFY(f.p.shell.opened.isEmpty() && f.p.shell.started.isEmpty());
    QVERIFY(f.tray.balloons.isEmpty());
}

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
