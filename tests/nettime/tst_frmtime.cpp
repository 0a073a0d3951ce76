#include "DaytimeServer.h"
#include "FakePlatform.h"
#include "RecordingTray.h"
#include "app/FrmMain.h"
#include "nettime/FrmTime.h"
#include "nettime/TimeSync.h"
#include "nettime/texts.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "ui/WrapLabel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using Behaviour = DaytimeServer::Behaviour;

class TestFrmTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void opensIdle();
    void setsTheClockAndClosesItself();
    void givesUpAtTheEleventhTick();
    void refusedChangeShowsTheReason();
    void mainWindowOpensOneDialogAtATime();

private:
    void useServers(const QList<TimeServer>& servers);
    FrmTime* openDialog();
    QString status() const { return label(QStringLiteral("Label1_3")); }
    QString label(const QString& name) const { return m_dialog->findChild<QLabel*>(name)->text(); }
    QTimer* timer(const char* name) const
    {
        return m_dialog->findChild<QTimer*>(QLatin1String(name));
    }
    QPushButton* button(const char* name) const
    {
        return m_dialog->findChild<QPushButton*>(QLatin1String(name));
    }

    std::unique_ptr<FakePlatform> m_fake;
    std::unique_ptr<ModReg> m_reg;
    QPointer<FrmTime> m_dialog;
};

static QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

void TestFrmTime::init()
{
    m_fake = std::make_unique<FakePlatform>();
    m_fake->clock.setNow(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 0)));
    m_reg = std::make_unique<ModReg>(m_fake->registry, m_fake->codePage);
    m_reg->InitDefaultSettings();
}

void TestFrmTime::cleanup()
{
    delete m_dialog;
    m_reg.reset();
    m_fake.reset();
}

void TestFrmTime::useServers(const QList<TimeServer>& servers)
{
    QStringList entries;
    for (const TimeServer& s : servers)
        entries << QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    QVERIFY(m_reg->RegWriteString(Registry::LocalMachine, Key::Main, TimeServers::SettingName,
                                  entries.join(u' ')));
}

FrmTime* TestFrmTime::openDialog()
{
    m_dialog = new FrmTime(m_fake->platform(), *m_reg);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->show();
    return m_dialog;
}

void TestFrmTime::opensIdle()
{
    FrmTime* dialog = openDialog();

    QCOMPARE(dialog->objectName(), QStringLiteral("FrmTime"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("网络校时"));
    QCOMPARE(label(QStringLiteral("Label1_0")), QStringLiteral("本机时间:"));
    QCOMPARE(label(QStringLiteral("Label1_2")), QStringLiteral("功能说明:"));
    QCOMPARE(
        status(),
        QStringLiteral("当您单击下面的网络校时按钮后,系统将自动把您的时间校对为国际标准时间！ ！"));
    // The description breaks at punctuation, and shows all its lines.
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("Label1_3"));
    QVERIFY(qobject_cast<WrapLabel*>(note));
    QVERIFY(note->height() >= note->heightForWidth(note->width()));
    QCOMPARE(label(QStringLiteral("Label1_1")), QStringLiteral("2026/3/7 9:05:00"));
    QCOMPARE(button("Command1")->text(), QStringLiteral("网络校时"));
    QCOMPARE(button("Command2")->text(), QStringLiteral("关闭"));
    QVERIFY(button("Command1")->isEnabled());

    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());
    QVERIFY(!timer("Timer3")->isActive());
    QCOMPARE(dialog->sync().passesLeft(), 10);
    QCOMPARE(dialog->sync().closeTicksLeft(), 3);
    QVERIFY(dialog->sync().tag().isEmpty());

    // Above every window, no close box, not on the taskbar, fixed size, centred.
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    // (give or take the window frame, which only the window manager knows)
    const QPoint offCentre = dialog->geometry().center() - dialog->screen()->geometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 8, qPrintable(QString::number(offCentre.x())));

    // No close box, and Escape does not close it either.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());

    // The clock label follows the clock every second.
    m_fake->clock.advance(61 * 1000);
    dialog->tickClock();
    QCOMPARE(label(QStringLiteral("Label1_1")), QStringLiteral("2026/3/7 9:06:01"));
}

void TestFrmTime::setsTheClockAndClosesItself()
{
    DaytimeServer silent(Behaviour::Silent);
    DaytimeServer good(Behaviour::Reply, DaytimeServer::reply("09-06-18", "20:15:00"));
    DaytimeServer alsoGood(Behaviour::Reply, DaytimeServer::reply("09-06-18", "20:15:01"));
    useServers({silent.address(), good.address(), alsoGood.address()});
    openDialog();

    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QVERIFY(!button("Command1")->isEnabled());
    QCOMPARE(status(), QStringLiteral("软件正在为您校时,请稍候..."));
    QVERIFY(timer("Timer2")->isActive());
    QCOMPARE(good.connections(), 0); // the first pass comes a second after the click

    // The system changes its clock when told; the label shows it at once.
    m_fake->clock.setNow(QDateTime(QDate(2009, 6, 19), QTime(4, 15, 0)));
    QTRY_COMPARE_WITH_TIMEOUT(
        status(), QStringLiteral("恭喜,您的时间已和标准时间一致啦,谢谢您的使用！"), 3000);
    QCOMPARE(m_fake->systemTime.instants.size(), 1);
    QVERIFY(m_fake->systemTime.instants.first() == utc(2009, 6, 18, 20, 15, 0) ||
            m_fake->systemTime.instants.first() == utc(2009, 6, 18, 20, 15, 1));
    QCOMPARE(label(QStringLiteral("Label1_1")), QStringLiteral("2009/6/19 4:15:00"));
    QVERIFY(!timer("Timer2")->isActive());
    QVERIFY(timer("Timer3")->isActive());

    // Four ticks of the close countdown later the window is gone.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog.isNull(), 6000);
    QCOMPARE(m_fake->systemTime.instants.size(), 1);
}

void TestFrmTime::givesUpAtTheEleventhTick()
{
    useServers({DaytimeServer::refusing()});
    FrmTime* dialog = openDialog();
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    // The test ticks the timers itself from here on.
    QVERIFY(timer("Timer2")->isActive());
    timer("Timer2")->stop();

    for (int tick = 1; tick <= 10; ++tick) {
        dialog->tickPass();
        QCOMPARE(status(), QStringLiteral("软件正在为您校时,请稍候..."));
    }
    QVERIFY(!timer("Timer3")->isActive());
    dialog->tickPass();
    QCOMPARE(status(), QStringLiteral("网络校时失败,请检查您的网络连接后重新校对..."));
    QVERIFY(timer("Timer3")->isActive());
    timer("Timer3")->stop();

    for (int tick = 1; tick <= 3; ++tick) {
        dialog->tickClose();
        QVERIFY(dialog->isVisible());
    }
    dialog->tickClose();
    QTRY_VERIFY(m_dialog.isNull());
    QVERIFY(m_fake->systemTime.instants.isEmpty());
}

void TestFrmTime::refusedChangeShowsTheReason()
{
    DaytimeServer good(Behaviour::Reply, DaytimeServer::reply("10-01-05", "03:00:00"));
    useServers({good.address()});
    m_fake->systemTime.refusal = QStringLiteral("Interactive authentication required.");
    m_fake->systemTime.refusalKind = Refusal::NotAllowed;
    openDialog();

    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    timer("Timer2")->stop();
    m_dialog->tickPass();
    QTRY_COMPARE(status(), QStringLiteral("网络校时失败: 当前用户没有修改系统时间的权限"));
    QCOMPARE(m_fake->systemTime.instants, QList<QDateTime>{utc(2010, 1, 5, 3, 0, 0)});
    QVERIFY(!timer("Timer2")->isActive());
    QVERIFY(timer("Timer3")->isActive());
}

void TestFrmTime::mainWindowOpensOneDialogAtATime()
{
    RecordingTray tray;
    FrmMain window(m_fake->platform(), *m_reg, tray);
    auto dialogs = [] {
        QList<FrmTime*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<FrmTime*>(w))
                found << d;
        return found;
    };

    window.findChild<QPushButton*>(QStringLiteral("CmdTime"))->click();
    QCOMPARE(dialogs().size(), 1);
    m_dialog = dialogs().first();
    QVERIFY(m_dialog->isVisible());
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QVERIFY(!button("Command1")->isEnabled());

    // Another way in shows the same window, not a second one.
    window.menus().item(QStringLiteral("MnuTime"))->trigger();
    window.menus().item(QStringLiteral("MMnuTime"))->trigger();
    QCOMPARE(dialogs(), QList<FrmTime*>{m_dialog.data()});

    // "关闭" ends this opening; the next one starts again from the beginning.
    QTest::mouseClick(button("Command2"), Qt::LeftButton);
    QTRY_VERIFY(m_dialog.isNull());
    window.menus().item(QStringLiteral("MMnuTime"))->trigger();
    QCOMPARE(dialogs().size(), 1);
    m_dialog = dialogs().first();
    QVERIFY(button("Command1")->isEnabled());
    QCOMPARE(m_dialog->sync().passesLeft(), 10);
}

QTEST_MAIN(TestFrmTime)
#include "tst_frmtime.moc"
