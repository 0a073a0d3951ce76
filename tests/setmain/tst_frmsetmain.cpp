// The basic settings dialog: each box shows its stored value and stores it
// back, the autostart entry follows the first box, and a refused write is
// never reported as saved.

#include "DialogAnswers.h"
#include "FakePlatform.h"
#include "RecordingTray.h"
#include "TempXdg.h"
#include "platform/linux/XdgAutostart.h"
#include "setmain/FrmSetMain.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "ui/StoreError.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

constexpr auto HKLM = Registry::LocalMachine;
const char* const kNames[] = {"IsRun", "IsPromt", "IsClock", "IsDesk"};
// The box of each value, in the order of kNames.
const char* const kBoxes[] = {"Check1", "Check2", "Check3", "Check4"};

struct Fixture {
    explicit Fixture(Autostart* realAutostart = nullptr)
        : autostart(realAutostart ? *realAutostart : fake.autostart)
    {
        reg.InitDefaultSettings();
        reg.RegDeleteValueName(HKLM, Key::Main, QStringLiteral("IsPromt"));
        reg.RegDeleteValueName(HKLM, Key::Main, QStringLiteral("IsClock"));
        reg.RegDeleteValueName(HKLM, Key::Main, QStringLiteral("IsDesk"));
    }
    // A dialog a test left open goes with the fixture whose store it uses.
    ~Fixture() { delete dialog; }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void open()
    {
        dialog = new FrmSetMain(reg, autostart, tray);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
    QCheckBox* box(int n) { return dialog->findChild<QCheckBox*>(QLatin1String(kBoxes[n])); }
    // The four boxes as "1"/"0", in the order of kNames.
    QString ticks()
    {
        QString shown;
        for (int n = 0; n < 4; ++n)
            shown += box(n)->isChecked() ? u'1' : u'0';
        return shown;
    }
    void click(const char* button)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
    }
    // The four values "IsRun IsPromt IsClock IsDesk", "-" where missing.
    QString stored()
    {
        QStringList values;
        for (const char* name : kNames) {
            const QString v = reg.RegReadString(HKLM, Key::Main, QLatin1String(name));
            values << (v.isEmpty() ? QStringLiteral("-") : v);
        }
        return values.join(u' ');
    }
    void store(const QString& values)
    {
        const QStringList v = values.split(u' ');
        for (int n = 0; n < 4; ++n) {
            if (v[n] != QLatin1String("-"))
                reg.RegWriteString(HKLM, Key::Main, QLatin1String(kNames[n]), v[n]);
        }
    }

    FakePlatform fake;
    ModReg reg{fake.registry, fake.codePage};
    RecordingTray tray;
    DialogAnswers answers;
    Autostart& autostart;
    QPointer<FrmSetMain> dialog;
};

} // namespace

class TstFrmSetMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxesShowStoredValues_data();
    void boxesShowStoredValues();
    void confirmStoresEachBox_data();
    void confirmStoresEachBox();
    void cancelChangesNothing();
    void autostartFileFollowsFirstBox();
    void refusedWritesReported_data();
    void refusedWritesReported();
};

void TstFrmSetMain::boxesShowStoredValues_data()
{
    // Values and boxes in the order IsRun IsPromt IsClock IsDesk.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("ticked");
    QTest::newRow("nothing stored") << "- - - -"
                                    << "1111";
    QTest::newRow("first-run defaults") << "- 1 1 1"
                                        << "1111";
    QTest::newRow("all cleared") << "0 0 0 0"
                                 << "0000";
    QTest::newRow("mixed") << "1 0 1 0"
                           << "1010";
    QTest::newRow("autorun alone cleared") << "0 1 1 1"
                                           << "0111";
}

void TstFrmSetMain::boxesShowStoredValues()
{
    QFETCH(QString, stored);
    QFETCH(QString, ticked);

    Fixture f;
    f.store(stored);
    f.open();
    QCOMPARE(f.ticks(), ticked);
}

void TstFrmSetMain::confirmStoresEachBox_data()
{
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("autostart");
    QTest::newRow("fresh machine, every box ticked") << "1111"
                                                     << "1 1 1 1" << true;
    QTest::newRow("every box cleared") << "0000"
                                       << "0 0 0 0" << false;
    QTest::newRow("autorun only") << "1000"
                                  << "1 0 0 0" << true;
    QTest::newRow("clock and warning") << "0110"
                                       << "0 1 1 0" << false;
    QTest::newRow("note only") << "0001"
                               << "0 0 0 1" << false;
}

void TstFrmSetMain::confirmStoresEachBox()
{
    QFETCH(QString, ticked);
    QFETCH(QString, stored);
    QFETCH(bool, autostart);

    Fixture f;
    // The timed shutdown dialog may have switched autostart on already.
    f.fake.autostart.enabled = true;
    f.open();
    for (int n = 0; n < 4; ++n)
        f.box(n)->setChecked(ticked[n] == u'1');
    f.click("Command1");

    QCOMPARE(f.stored(), stored);
    QCOMPARE(f.fake.autostart.enabled, autostart);
    QCOMPARE(f.tray.balloons.size(), 1);
    QCOMPARE(f.tray.balloons[0].title, QStringLiteral("提示"));
    QCOMPARE(f.tray.balloons[0].text, QStringLiteral("设置成功,谢谢使用！"));
    QCOMPARE(f.tray.balloons[0].icon, Tray::TrayPicture);

    // Reopened, it shows what was stored.
    f.open();
    QCOMPARE(f.ticks(), ticked);
}

void TstFrmSetMain::cancelChangesNothing()
{
    for (const char* way : {"Command2", "Esc"}) {
        Fixture f;
        f.store(QStringLiteral("1 1 0 1"));
        f.open();
        for (int n = 0; n < 4; ++n)
            f.box(n)->setChecked(!f.box(n)->isChecked());
        if (qstrcmp(way, "Esc") == 0) {
            QTest::keyClick(f.dialog, Qt::Key_Escape);
            QTRY_VERIFY(!f.dialog);
        } else {
            f.click(way);
        }
        QCOMPARE(f.stored(), QStringLiteral("1 1 0 1"));
        QCOMPARE(f.fake.autostart.calls, 0);
        QVERIFY(f.tray.balloons.isEmpty());
    }
}

void TstFrmSetMain::autostartFileFollowsFirstBox()
{
    TempXdg xdg;
    const QString program = xdg.path() + QStringLiteral("/Program Files/岚拓 \"关机\"/lantoshut");
    XdgAutostart autostart(program);
    const QString entry = xdg.path() + QStringLiteral("/config/autostart/lantoshut.desktop");
    Fixture f(&autostart);

    f.open();
    f.click("Command1");
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY2(text.contains(QStringLiteral("\nExec=") + XdgAutostart::execLine(program) +
                           QStringLiteral(" --tray\n")),
             qPrintable(text));

    // Cleared, the entry goes, whoever wrote it.
    f.open();
    f.box(0)->setChecked(false);
    f.click("Command1");
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(f.stored().section(u' ', 0, 0), QStringLiteral("0"));
}

void TstFrmSetMain::refusedWritesReported_data()
{
    QTest::addColumn<int>("writesLeft"); // -1: the store takes everything
    QTest::addColumn<long>("code");
    QTest::addColumn<bool>("autostartFails");
    QTest::newRow("read-only store") << 0 << long(Registry::AccessDenied) << false;
    QTest::newRow("disk full after two of the four") << 2 << long(Registry::DiskFull) << false;
    QTest::newRow("autostart entry cannot be written") << -1 << 0L << true;
}

void TstFrmSetMain::refusedWritesReported()
{
    QFETCH(int, writesLeft);
    QFETCH(long, code);
    QFETCH(bool, autostartFails);

    Fixture f;
    f.store(QStringLiteral("0 1 1 1"));
    f.open();
    if (writesLeft == 0)
        f.fake.registry.setRefuseWrites(true, code);
    else if (writesLeft > 0)
        f.fake.registry.refuseWritesAfter(writesLeft, code);
    f.fake.autostart.fail = autostartFails;
    f.box(0)->setChecked(true);
    f.box(2)->setChecked(false);
    QTest::mouseClick(f.dialog->findChild<QPushButton*>(QStringLiteral("Command1")),
                      Qt::LeftButton);

    if (autostartFails) {
        // The boxes are kept, the session start is not: a balloon says
        // that not all of it was.
        QTRY_VERIFY(!f.dialog);
        QCOMPARE(f.tray.balloons.size(), 1);
        QCOMPARE(f.tray.balloons[0].title, QStringLiteral("提示"));
        QCOMPARE(f.tray.balloons[0].text, QStringLiteral("设置保存失败,部分设置未能写入！"));
        QCOMPARE(f.stored(), QStringLiteral("1 1 0 1"));
        return;
    }
    // None of the four is kept: the dialog says why and stays, and the
    // session start is left as it was.
    QCOMPARE(f.answers.asked.size(), 1);
    QCOMPARE(f.answers.asked[0].title, QStringLiteral("错误提示"));
    QCOMPARE(f.answers.asked[0].text,
             QStringLiteral("设置未能保存(%1)！").arg(storeErrorText(code)));
    QVERIFY(f.dialog && f.dialog->isVisible());
    QVERIFY(f.tray.balloons.isEmpty());
    QVERIFY(!f.fake.autostart.enabled);
    f.fake.registry.setRefuseWrites(false);
    QCOMPARE(f.stored(), QStringLiteral("0 1 1 1"));
}

QTEST_MAIN(TstFrmSetMain)
#include "tst_frmsetmain.moc"
