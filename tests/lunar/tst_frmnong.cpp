#include "DialogAnswers.h"
#include "FakePlatform.h"
#include "RecordingTray.h"
#include "app/FrmMain.h"
#include "lunar/FrmNong.h"
#include "settings/ModReg.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

template <class W> W* child(QWidget* parent, const char* name)
{
    W* w = parent->findChild<W*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

QList<FrmNong*> openDialogs()
{
    QList<FrmNong*> found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (auto* d = qobject_cast<FrmNong*>(w); d && d->isVisible())
            found.append(d);
    }
    return found;
}

// The main window over the fake platform, its clock at 2010-02-14.
struct MainWindow {
    FakePlatform fake;
    ModReg reg{fake.registry, fake.codePage};
    RecordingTray tray;
    FrmMain window{fake.platform(), reg, tray};

    MainWindow() { setToday(QDate(2010, 2, 14)); }
    void setToday(const QDate& today) { fake.clock.setNow(QDateTime(today, QTime(23, 59, 59))); }
};

} // namespace

class TestFrmNong : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void load();
    void lookUp_data();
    void lookUp();
    void escapeKeepsItOpen();
    void resultBoxFitsItsTitle();
    void mainWindowLabels_data();
    void mainWindowLabels();
    void jieriTimerRuns();
    void openedOnceFromButtonAndTray();

private:
    FakeClock m_clock{QDateTime(QDate(2010, 2, 14), QTime(9, 30, 0))};
};

void TestFrmNong::load()
{
    FrmNong dialog(m_clock);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("农历查询"));
    QCOMPARE(child<QLineEdit>(&dialog, "Text1")->text(), QStringLiteral("2010/2/14"));
    QCOMPARE(child<QLabel>(&dialog, "Label1")->text(),
             QStringLiteral("说明: 本系统仅支持1900-2100之间的日期查询"));
    QVERIFY(child<QPushButton>(&dialog, "Command1")->isDefault());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
}

void TestFrmNong::lookUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter"); // Enter in the box instead of a click on "查询"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("boxAfter");

    const QString result = QStringLiteral("查询结果");
    const QString tooLate = QStringLiteral("您输入的时间大于2100/12/31,请重新输入！");
    const QString tooEarly = QStringLiteral("您输入的时间小于1900/01/31,请重新输入！");
    const QString badFormat = QStringLiteral("您的输入格式不正确,请重新输入！");
    const QString today = QStringLiteral("2010/2/14");

    auto row = [](const char* name, const QString& typed, bool enter, const QString& title,
                  const QString& message, const QString& after) {
        QTest::newRow(name) << typed << enter << title << message << after;
    };
    const QString festival = QStringLiteral("2010/02/14");
    row("festival", festival, false, result, QStringLiteral("庚寅年(虎)正月初一春节"), festival);
    row("Enter runs the lookup", festival, true, result, QStringLiteral("庚寅年(虎)正月初一春节"),
        festival);
    row("plain day", QStringLiteral("2010/02/15"), false, result,
        QStringLiteral("庚寅年(虎)正月初二"), QStringLiteral("2010/02/15"));
    row("leap month festival", QStringLiteral("2009/6/27"), false, result,
        QStringLiteral("己丑年(牛)闰五月初五端午节"), QStringLiteral("2009/6/27"));
    row("past the old limit", QStringLiteral("2020/01/01"), false, result,
        QStringLiteral("己亥年(猪)腊月初七"), QStringLiteral("2020/01/01"));
    row("dashes", QStringLiteral("2057-2-4"), false, result,
        QStringLiteral("丁丑年(牛)正月初一春节"), QStringLiteral("2057-2-4"));
    row("first day", QStringLiteral("1900/1/31"), false, result,
        QStringLiteral("庚子年(鼠)正月初一春节"), QStringLiteral("1900/1/31"));
    row("last day", QStringLiteral("2100/12/31"), true, result,
        QStringLiteral("庚申年(猴)腊月初一"), QStringLiteral("2100/12/31"));
    row("too late", QStringLiteral("2101/1/1"), false, QString(), tooLate,
        QStringLiteral("2101/1/1"));
    row("too early", QStringLiteral("1900/01/30"), true, QString(), tooEarly,
        QStringLiteral("1900/01/30"));
    row("not a date", QStringLiteral("abc"), false, QStringLiteral("错误提示"), badFormat, today);
    row("time of day alone", QStringLiteral("12:30:00"), true, QStringLiteral("错误提示"),
        badFormat, today);
    row("empty", QString(), false, QStringLiteral("错误提示"), badFormat, today);
}

void TestFrmNong::lookUp()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, boxAfter);

    DialogAnswers answers;
    FrmNong dialog(m_clock);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* box = child<QLineEdit>(&dialog, "Text1");
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    if (enter)
        QTest::keyClick(box, Qt::Key_Return);
    else
        QTest::mouseClick(child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);

    QCOMPARE(answers.asked.size(), 1);
    const Dialogs::Request& asked = answers.asked.first();
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.text, message);
    QCOMPARE(asked.icon, Dialogs::Icon::None);
    QCOMPARE(asked.buttons, Dialogs::Buttons::Ok);
    QCOMPARE(box->text(), boxAfter);
    QVERIFY(dialog.isVisible());
}

void TestFrmNong::escapeKeepsItOpen()
{
    FrmNong dialog(m_clock);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(child<QLineEdit>(&dialog, "Text1"), Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(child<QPushButton>(&dialog, "Command2"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestFrmNong::resultBoxFitsItsTitle()
{
    // The real message box: its short text must not leave it narrower than
    // its title set in bold beside a window manager's icon and buttons.
    FrmNong dialog(m_clock);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(&dialog, "Text1")->setText(QStringLiteral("2010/2/15"));
    QString title;
    int width = 0;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            width = box->width();
            box->accept();
        }
    });
    user.start();
    QTest::mouseClick(child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("查询结果"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(title) + 120,
             qPrintable(QString::number(width)));
}

void TestFrmNong::mainWindowLabels_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("lunar");
    QTest::addColumn<QString>("festivals");

    QTest::newRow("two festivals") << QDate(2010, 2, 14) << QStringLiteral("庚寅年(虎)正月初一")
                                   << QStringLiteral("今天情人节\r\n春节");
    QTest::newRow("no festival left")
        << QDate(2010, 12, 28) << QStringLiteral("庚寅年(虎)十一月廿三") << QStringLiteral("\r\n");
    QTest::newRow("after the old table")
        << QDate(2021, 2, 12) << QStringLiteral("辛丑年(牛)正月初一")
        << QStringLiteral("差2天情人节\r\n春节");
    QTest::newRow("after the table")
        << QDate(2101, 3, 8) << QString() << QStringLiteral("今天妇女节\r\n");
    QTest::newRow("too long for the label: cut after a character")
        << QDate(2010, 3, 21) << QStringLiteral("庚寅年(虎)二月初六")
        << QStringLiteral("今天世界森林日，消除种族歧视国际日，世界儿歌日\r\n");
}

void TestFrmNong::mainWindowLabels()
{
    QFETCH(QDate, today);
    QFETCH(QString, lunar);
    QFETCH(QString, festivals);

    MainWindow main;
    auto* dateLabel = child<QLabel>(&main.window, "label2_3");
    auto* festivalLabel = child<QLabel>(&main.window, "label2_2");
    QCOMPARE(dateLabel->text(), QStringLiteral("农历日期"));
    QCOMPARE(festivalLabel->text(), QStringLiteral(" 节日"));

    main.setToday(today);
    main.window.tickJieri();
    QCOMPARE(dateLabel->text(), lunar);
    QCOMPARE(festivalLabel->toolTip(), festivals);
    // Each line is shown whole, or as many whole characters as fit and "…".
    const QStringList lines = festivals.split(QStringLiteral("\r\n"));
    const QStringList shown = festivalLabel->text().split(QStringLiteral("\r\n"));
    QCOMPARE(shown.size(), lines.size());
    const QFontMetrics metrics = festivalLabel->fontMetrics();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY(metrics.horizontalAdvance(shown[i]) <= festivalLabel->contentsRect().width());
        if (shown[i] == lines[i])
            continue;
        QVERIFY2(shown[i].endsWith(u'…'), qPrintable(shown[i]));
        QVERIFY(shown[i].size() > 1);
        QVERIFY(lines[i].startsWith(shown[i].chopped(1)));
        // Not a character more would fit.
        const QString more = lines[i].left(shown[i].size()) + u'…';
        QVERIFY(metrics.horizontalAdvance(more) > festivalLabel->contentsRect().width());
    }
}

void TestFrmNong::jieriTimerRuns()
{
    MainWindow main;
    main.window.show();
    auto* timer = child<QTimer>(&main.window, "TmrJieri");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // The labels follow a change of the date on the next tick.
    auto* dateLabel = child<QLabel>(&main.window, "label2_3");
    QTRY_COMPARE(dateLabel->text(), QStringLiteral("庚寅年(虎)正月初一"));
    main.setToday(QDate(2010, 2, 15));
    QTRY_COMPARE(dateLabel->text(), QStringLiteral("庚寅年(虎)正月初二"));
}

void TestFrmNong::openedOnceFromButtonAndTray()
{
    MainWindow main;
    FrmMain& window = main.window;

    QTest::mouseClick(child<QPushButton>(&window, "CmdNongLi"), Qt::LeftButton);
    QCOMPARE(openDialogs().size(), 1);
    QPointer<FrmNong> dialog = openDialogs().first();
    auto* box = child<QLineEdit>(dialog, "Text1");
    QCOMPARE(box->text(), QStringLiteral("2010/2/14"));
    box->setText(QStringLiteral("2000/1/1"));

    // Opening it again brings the same dialog forward with its text.
    window.menus().item(QStringLiteral("MMnuNong"))->trigger();
    QCOMPARE(openDialogs(), QList<FrmNong*>{dialog.data()});
    QCOMPARE(box->text(), QStringLiteral("2000/1/1"));

    // "关闭" unloads it; the next opening starts afresh with today's date.
    QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    window.showNongLi();
    QCOMPARE(openDialogs().size(), 1);
    QCOMPARE(child<QLineEdit>(openDialogs().first(), "Text1")->text(), QStringLiteral("2010/2/14"));
    delete openDialogs().first();
}

QTEST_MAIN(TestFrmNong)
#include "tst_frmnong.moc"
