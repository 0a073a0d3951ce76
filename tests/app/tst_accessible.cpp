// What a screen reader hears: every window the program opens, walked
// through Qt's accessibility tree as an assistive tool walks it. Each
// window has its Chinese name, each control the user can reach or look at
// has a name, controls that look alike are told apart, and the desktop
// clock speaks the time and date instead of twenty-one pictures.

#include "EveryWindow.h"
#include "MainWindowFixture.h"
#include "RecordingSound.h"
#include "TempXdg.h"
#include "power/FrmShutPromt.h"
#include "shutdown/ShutdownService.h"
#include "tools/DeskTools.h"
#include "tools/FrmLocka.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QStringList& kMenuItems = EveryWindow::menuItems;
const QStringList& kWindows = EveryWindow::classNames;

QString nameOf(QAccessibleInterface* iface)
{
    return iface->text(QAccessible::Name).trimmed();
}

// What a listener is told a control is for. Qt on Linux says a drop-down
// list's entry as its name; what the list is for comes as its description.
QString purposeOf(QAccessibleInterface* iface)
{
    return iface->role() == QAccessible::ComboBox ? iface->text(QAccessible::Description)
                                                  : iface->text(QAccessible::Name);
}

QString pathOf(QAccessibleInterface* iface)
{
    QObject* o = iface->object();
    if (!o)
        return QStringLiteral("?");
    auto* w = qobject_cast<QWidget*>(o);
    const QString window =
        w ? QString::fromLatin1(w->window()->metaObject()->className()) : QStringLiteral("?");
    return window + u'.' + o->objectName() + QStringLiteral(" (") +
           QString::fromLatin1(o->metaObject()->className()) + u')';
}

// A control a screen reader stops at: one that takes focus, a picture, a
// window. Text labels are named by their own text and not asked about.
bool wantsName(QAccessibleInterface* iface)
{
    const QAccessible::Role role = iface->role();
    return iface->state().focusable || role == QAccessible::Graphic ||
           role == QAccessible::Window || role == QAccessible::Dialog || role == QAccessible::Clock;
}

// What an assistive tool finds under a window: each object it is shown,
// with the name of the nearest named group around it.
struct Found {
    QAccessibleInterface* iface;
    QString group;
};

void walk(QAccessibleInterface* iface, const QString& group, QList<Found>& found)
{
    if (!iface || iface->state().invisible)
        return;
    found << Found{iface, group};
    const QString inner =
        iface->role() == QAccessible::Grouping && !nameOf(iface).isEmpty() ? nameOf(iface) : group;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), inner, found);
}

QList<Found> treeOf(QWidget* window)
{
    QList<Found> found;
    walk(QAccessible::queryAccessibleInterface(window), QString(), found);
    return found;
}

// Every window open, as a user opens them from the tray menu, and the card.
struct AllWindows {
    AllWindows()
    {
        f.window().show();
        for (const QString& item : kMenuItems)
            f.window().menus().item(item)->trigger();
        card.showWarning();
    }
    ~AllWindows()
    {
        // Each window closes as the user closes it and goes away before the
        // fakes it was made with.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &f.window() && w != &card)
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget* window(const QString& className) const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QString::fromLatin1(w->metaObject()->className()) == className)
                return w;
        return nullptr;
    }
    QWidget* control(const QString& window, const QString& name) const
    {
        QWidget* w = this->window(window);
        return w ? w->findChild<QWidget*>(name) : nullptr;
    }

    TempXdg xdg;
    MainWindowFixture f{QTime(21, 45, 3)};
    RecordingSound sound;
    FrmShutPromt card{sound, [] { return QStringLiteral("关闭计算机"); }};
};

} // namespace

class TestAccessible : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyControlIsNamed();
    void windowsSayWhatTheyAre();
    void lookAlikesAreToldApart();
    void names_data();
    void names();
    void shutFieldFollowsMode_data();
    void shutFieldFollowsMode();
    void clockSpeaksTheTime();
    void cardNamesItsUse();
    void statusLabelsSayAndStop();
};

void TestAccessible::everyControlIsNamed()
{
    AllWindows all;
    QStringList nameless;
    for (const QString& className : kWindows) {
        QWidget* window = all.window(className);
        QVERIFY2(window, qPrintable(className + QStringLiteral(" did not open")));
        for (const Found& found : treeOf(window))
            if (wantsName(found.iface) && purposeOf(found.iface).trimmed().isEmpty())
                nameless << pathOf(found.iface);
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u'\n')));
}

void TestAccessible::windowsSayWhatTheyAre()
{
    // A plain widget window is a "filler" to a reader, which then may not
    // say it when it opens; the card is an alert, said as it appears.
    AllWindows all;
    QStringList wrong;
    for (const QString& className : kWindows) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(all.window(className));
        const QAccessible::Role expected =
            className == QStringLiteral("FrmShutPromt") ? QAccessible::AlertMessage
            : className == QStringLiteral("FrmMain") || className == QStringLiteral("FrmLocka")
                ? QAccessible::Window
                : QAccessible::Dialog;
        if (iface->role() != expected)
            wrong << className + QStringLiteral(": role %1").arg(int(iface->role()), 0, 16);
        // Alt+Tab and the taskbar list a window by its title, also one that
        // shows no title bar: Chinese words, never a form's name.
        const QString title = all.window(className)->windowTitle();
        const bool chinese = std::any_of(title.cbegin(), title.cend(), [](QChar c) {
            return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff;
        });
        if (!chinese)
            wrong << className + QStringLiteral(": title \"%1\"").arg(title);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void TestAccessible::lookAlikesAreToldApart()
{
    // Four "添加" buttons, or four "起始时段:" fields, are one control to a
    // listener unless their names or descriptions differ.
    AllWindows all;
    QStringList same;
    for (const QString& className : kWindows) {
        QMap<QString, QString> seen;
        for (const Found& found : treeOf(all.window(className))) {
            if (!found.iface->state().focusable)
                continue;
            // Moving by Tab, a listener hears the name and description; the
            // group's name only on entering it.
            const QString heard =
                nameOf(found.iface) + u'|' + found.iface->text(QAccessible::Description);
            if (seen.contains(heard))
                same << seen.value(heard) + QStringLiteral(" = ") + pathOf(found.iface);
            else
                seen.insert(heard, pathOf(found.iface));
        }
    }
    QVERIFY2(same.isEmpty(), qPrintable(same.join(u'\n')));
}

void TestAccessible::names_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    const QString any = QStringLiteral("*");
    QTest::newRow("main window") << "FrmMain"
                                 << ""
                                 << "岚拓关机助手" << any;
    QTest::newRow("hotkey row, switch") << "FrmSet"
                                        << "Check1_0"
                                        << "(1)主程序热键:" << any;
    QTest::newRow("hotkey row, modifier") << "FrmSet"
                                          << "Combo1_6"
                                          << "桌面时钟热键的修饰键" << any;
    QTest::newRow("hotkey row, key") << "FrmSet"
                                     << "Text1_7"
                                     << "关于软件热键的按键" << any;
    QTest::newRow("launch path") << "FrmRun"
                                 << "Text1_2"
                                 << "程序路径三" << any;
    QTest::newRow("add button") << "FrmRun"
                                << "Command1_3"
                                << "添加程序四" << any;
    QTest::newRow("launch time") << "FrmRun"
                                 << "DTPicker1"
                                 << "自定时间" << any;
    QTest::newRow("lunar date box") << "FrmNong"
                                    << "Text1"
                                    << "选择日期:"
                                    << "格式为2010/01/01";
    QTest::newRow("countdown hours") << "FrmTimeing"
                                     << "Text1"
                                     << "小时" << any;
    QTest::newRow("countdown minutes") << "FrmTimeing"
                                       << "Text2"
                                       << "分钟" << any;
    QTest::newRow("note text") << "FrmDest"
                               << "Text1"
                               << "便签内容" << any;
    QTest::newRow("period start") << "FrmPart"
                                  << "DTPicker1_0"
                                  << "第一时段起始时间" << any;
    QTest::newRow("period end, third window") << "FrmPart"
                                              << "DTPicker3_1"
                                              << "第三时段终止时间" << any;
    QTest::newRow("period switch") << "FrmPart"
                                   << "Check4"
                                   << "启用第四时段" << any;
    QTest::newRow("shutdown clock time") << "FrmShut"
                                         << "DTPicker2"
                                         << "自定时间：" << any;
    QTest::newRow("shutdown day") << "FrmShut"
                                  << "Combo2"
                                  << "日期" << any;
    QTest::newRow("shutdown action") << "FrmShut"
                                     << "Combo1"
                                     << "关机方式" << any;
    QTest::newRow("reminder time") << "FrmPromt"
                                   << "DTtime"
                                   << "自定时间:" << any;
    QTest::newRow("reminder message") << "FrmPromt"
                                      << "Text1"
                                      << "消息内容" << any;
    QTest::newRow("about logo") << "FrmAbout"
                                << "Image1"
                                << "岚拓关机助手标志" << any;
    QTest::newRow("card close picture") << "FrmShutPromt"
                                        << "Image3"
                                        << "退出程序" << any;
    QTest::newRow("note window") << "FrmDest"
                                 << ""
                                 << "桌面便签" << any;
    QTest::newRow("timer window") << "FrmTimeing"
                                  << ""
                                  << "倒计时器" << any;
}

void TestAccessible::names()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    AllWindows all;
    QWidget* w = control.isEmpty() ? all.window(window) : all.control(window, control);
    QVERIFY(w);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    QCOMPARE(purposeOf(iface), name);
    // Typing in an editable list, the reader is on its text field.
    if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
        QCOMPARE(QAccessible::queryAccessibleInterface(box->lineEdit())->text(QAccessible::Name),
                 name);
    if (description != QStringLiteral("*"))
        QCOMPARE(iface->text(QAccessible::Description), description);
}

void TestAccessible::shutFieldFollowsMode_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::newRow("clock time") << "Option1"
                                << "DTPicker2"
                                << "自定时间：";
    QTest::newRow("delay") << "Option2"
                           << "Text1"
                           << "延迟时间：";
    QTest::newRow("idle") << "Option4"
                          << "Text1"
                          << "鼠标键盘无操作：";
}

void TestAccessible::shutFieldFollowsMode()
{
    // One label names the clock-time field or the minutes box, whichever
    // the chosen mode shows.
    QFETCH(QString, option);
    QFETCH(QString, field);
    QFETCH(QString, name);
    AllWindows all;
    auto* button = qobject_cast<QAbstractButton*>(all.control(QStringLiteral("FrmShut"), option));
    QVERIFY(button);
    button->click();
    QWidget* w = all.control(QStringLiteral("FrmShut"), field);
    QVERIFY(w && w->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), name);
}

void TestAccessible::clockSpeaksTheTime()
{
    TempXdg xdg;
    MainWindowFixture f(QTime(21, 45, 3));
    f.p.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(21, 45, 3)));
    f.window().menus().item(QStringLiteral("MMnuClock"))->trigger();
    FrmLocka* clock = f.window().tools().clock();
    QVERIFY(clock);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(clock);
    QVERIFY(iface);

    // One object that says the time, not the strip's pictures.
    QCOMPARE(iface->childCount(), 0);
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("桌面时钟"));

    // The clock's own timer, on the event loop, keeps the name with the
    // time it shows.
    QTRY_COMPARE(iface->text(QAccessible::Name),
                 QStringLiteral("时间 21:45:03,2026年12月13日 星期日"));
    f.p.clock.setNow(QDateTime(QDate(2027, 1, 4), QTime(0, 0, 9)));
    QTRY_COMPARE(iface->text(QAccessible::Name),
                 QStringLiteral("时间 00:00:09,2027年1月4日 星期一"));
}

void TestAccessible::cardNamesItsUse()
{
    RecordingSound sound;
    FrmShutPromt card(sound, [] { return QStringLiteral("关闭计算机"); });
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&card);
    card.showWarning();
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("温馨提示"));
    card.showReminder(QStringLiteral("开会"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("消息提醒"));
    // Alt+Tab lists the card by the same words.
    QCOMPARE(card.windowTitle(), QStringLiteral("消息提醒"));
    card.showWarning();
    QCOMPARE(card.windowTitle(), QStringLiteral("温馨提示"));
}

void TestAccessible::statusLabelsSayAndStop()
{
    // LblShut as a reader has it: the status with the time left, the keys
    // in its description, the stop as its default action. (That a reader is
    // told of each change, the end-to-end keyboard test hears over AT-SPI.)
    MainWindowFixture f{QTime(21, 45, 3)};
    f.window().show();
    auto* label = f.child<QLabel>(QStringLiteral("LblShut"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("定时关机服务未启用"));
    QVERIFY(iface->text(QAccessible::Description).contains(QStringLiteral("回车键")));

    f.window().shutdownService().arm({1800, false}, QStringLiteral("关闭计算机"), 0);
    QCOMPARE(iface->text(QAccessible::Name),
             QStringLiteral("定时关机服务已启用,剩余时间 00:30:00"));

    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f.text(QStringLiteral("LblShut")), QStringLiteral("定时关机服务未启用"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("定时关机服务未启用"));
    QVERIFY(f.p.power.calls.isEmpty());
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
