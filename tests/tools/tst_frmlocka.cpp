// The desktop clock as the main window opens it: the picture strip, the
// drag and the pin, the stored place, and the popup menu that outlives it.

#include "MainWindowFixture.h"
#include "platform/WebPage.h"
#include "platform/linux/X11WindowEffects.h"
#include "settings/KeyLayout.h"
#include "tools/ClockFace.h"
#include "tools/DeskTools.h"
#include "tools/FrmLocka.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

struct DeskClock : MainWindowFixture {
    DeskClock() : MainWindowFixture(QTime(9, 5, 7))
    {
        p.clock.setNow(QDateTime(QDate(2010, 3, 5), QTime(9, 5, 7)));
    }
    QAction* item(const char* name) { return window().menus().item(QLatin1String(name)); }
    FrmLocka* open()
    {
        item("MMnuClock")->trigger();
        return window().tools().clock();
    }
    QLabel* slot(FrmLocka* clock, int n)
    {
        return clock->findChild<QLabel*>(QStringLiteral("Image2_%1").arg(n));
    }
    // Presses the left button on a picture, as the start of a drag.
    bool dragStarts(FrmLocka* clock)
    {
        const qsizetype before = p.windowEffects.moves.size();
        QTest::mousePress(slot(clock, 4), Qt::LeftButton);
        QTest::mouseRelease(slot(clock, 4), Qt::LeftButton);
        return p.windowEffects.moves.size() == before + 1 &&
               p.windowEffects.moves.constLast() == clock;
    }
};

// The picture a digit slot shows: on a scaled screen, the one drawn at
// twice the size.
QImage digitPicture(int d)
{
    const QString name = qApp->devicePixelRatio() > 1.0 ? QStringLiteral(":/clock/digit%1@2x.png")
                                                        : QStringLiteral(":/clock/digit%1.png");
    return QImage(name.arg(d)).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TstFrmLocka : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startupOpensWhatTheSettingsSay_data();
    void startupOpensWhatTheSettingsSay();
    void stripShowsTimeAndDate();
    void pinStopsTheDrag();
    void placeIsStoredInTwips();
    void placeNotSavedIsTold();
    void unreachablePlaceIsDropped_data();
    void unreachablePlaceIsDropped();
    void menuOutlivesTheClock();
    void buttonToggles();
    void ticksForReal();
    void realColourKeyLeavesOutWhite();
    void keysOpenTheMenuAndMove_data();
    void keysOpenTheMenuAndMove();
};

void TstFrmLocka::startupOpensWhatTheSettingsSay_data()
{
    QTest::addColumn<QString>("isDesk");
    QTest::addColumn<QString>("isClock");
    QTest::addColumn<bool>("note");
    QTest::addColumn<bool>("clock");
    QTest::newRow("defaults") << "1"
                              << "1" << true << true;
    QTest::newRow("clock only") << "0"
                                << "1" << false << true;
    QTest::newRow("note only, clock never stored") << "1"
                                                   << "" << true << false;
    QTest::newRow("only exactly 1 opens") << "True"
                                          << " 1" << false << false;
}

void TstFrmLocka::startupOpensWhatTheSettingsSay()
{
    QFETCH(QString, isDesk);
    QFETCH(QString, isClock);
    QFETCH(bool, note);
    QFETCH(bool, clock);
    DeskClock f;
    f.store(Key::Main, QStringLiteral("IsDesk"), isDesk);
    f.store(Key::Main, QStringLiteral("IsClock"), isClock);
    f.window().load();
    QCOMPARE(f.window().tools().note() != nullptr, note);
    QCOMPARE(f.window().tools().clock() != nullptr, clock);
    // The exit closes them; the clock stores its place on the way.
    f.window().exitProgram();
    QTRY_VERIFY(!f.window().tools().note() && !f.window().tools().clock());
    QCOMPARE(f.stored(Key::Loction, QStringLiteral("Left")).isEmpty(), !clock);
}

void TstFrmLocka::stripShowsTimeAndDate()
{
    DeskClock f;
    FrmLocka* clock = f.open();
    QVERIFY(clock && clock->isVisible());
    QCOMPARE(clock->size(), QSize(313, 42));
    // Until the first tick the digit slots are empty: white, see-through.
    for (int n = 0; n < 14; ++n)
        QVERIFY2(f.slot(clock, n)->pixmap().isNull(), qPrintable(QString::number(n)));
    QCOMPARE(f.p.windowEffects.colourKey.value(clock), 0xFFFFFFu);
    const int keyed = f.p.windowEffects.colourKeyCalls;

    clock->tick();
    // 09:05:07, a blank cell, 03/05/2010.
    const int expected[14] = {0, 9, 0, 5, 0, 7, 0, 3, 0, 5, 2, 0, 1, 0};
    for (int n = 0; n < 14; ++n) {
        QCOMPARE(clock->digitIn(n), expected[n]);
        QCOMPARE(f.slot(clock, n)->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                 digitPicture(expected[n]));
    }
    QCOMPARE(f.slot(clock, 16)->toolTip(), QStringLiteral("Move"));
    QCOMPARE(f.slot(clock, 16)->geometry(), QRect(128, 0, 17, 39));
    QCOMPARE(f.slot(clock, 20)->geometry(), QRect(301, 0, 10, 39));
    // The filled slots change what shows through, once.
    QCOMPARE(f.p.windowEffects.colourKeyCalls, keyed + 1);
    f.p.clock.advance(1000);
    clock->tick();
    QCOMPARE(clock->digitIn(5), 8);
    QCOMPARE(f.p.windowEffects.colourKeyCalls, keyed + 1);
}

void TstFrmLocka::pinStopsTheDrag()
{
    DeskClock f;
    FrmLocka* clock = f.open();
    QAction* pin = f.item("MnuLck");
    QVERIFY(f.dragStarts(clock));

    pin->trigger();
    QCOMPARE(pin->text(), QStringLiteral("使能移动"));
    QVERIFY(f.window().tools().clockPinned());
    QVERIFY(!f.dragStarts(clock));

    pin->trigger();
    QCOMPARE(pin->text(), QStringLiteral("钉在桌面"));
    QVERIFY(f.dragStarts(clock));

    // Pinned, closed and opened again: movable, though the caption stays.
    pin->trigger();
    f.item("MnuClose")->trigger();
    QTRY_VERIFY(!f.window().tools().clock());
    clock = f.open();
    QCOMPARE(pin->text(), QStringLiteral("使能移动"));
    QVERIFY(!f.window().tools().clockPinned());
    QVERIFY(f.dragStarts(clock));

    // Only the right button opens the menu, where it is released.
    QTest::mouseRelease(f.slot(clock, 3), Qt::LeftButton);
    QVERIFY(!f.window().menus().clockMenu()->isVisible());
    QTest::mouseRelease(f.slot(clock, 3), Qt::RightButton);
    QTRY_VERIFY(f.window().menus().clockMenu()->isVisible());
    f.window().menus().clockMenu()->close();
}

void TstFrmLocka::placeIsStoredInTwips()
{
    DeskClock f;
    FrmLocka* clock = f.open();
    clock->move(100, 200);
    f.window().findChild<QPushButton*>(QStringLiteral("CmdLock"))->click();
    QTRY_VERIFY(!f.window().tools().clock());
    QCOMPARE(f.stored(Key::Loction, QStringLiteral("Left")), QStringLiteral("1500"));
    QCOMPARE(f.stored(Key::Loction, QStringLiteral("Top")), QStringLiteral("3000"));

    clock = f.open();
    QCOMPARE(clock->pos(), QPoint(100, 200));
}

void TstFrmLocka::placeNotSavedIsTold()
{
    // Closed by the user while the store refuses: the clock will come back
    // where it was last saved, and the user hears why.
    DeskClock f;
    f.open();
    f.p.registry.setRefuseWrites(true, Registry::DiskFull);
    f.item("MnuClose")->trigger();
    QTRY_VERIFY(!f.window().tools().clock());
    QCOMPARE(f.answers.asked.size(), 1);
    QVERIFY2(f.answers.asked[0].text.startsWith(QStringLiteral("时钟位置未能保存(")),
             qPrintable(f.answers.asked[0].text));
}

void TstFrmLocka::unreachablePlaceIsDropped_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("placed");
    QTest::newRow("on the screen") << "1500"
                                   << "3000" << true;
    QTest::newRow("partly off the left edge") << "-435"
                                              << "60" << true;
    QTest::newRow("past the right edge") << "300000"
                                         << "3000" << false;
    QTest::newRow("above the screen") << "1500"
                                      << "-900" << false;
    QTest::newRow("1e30") << "1e30"
                          << "3000" << false;
    QTest::newRow("nan") << "nan"
                         << "nan" << false;
    QTest::newRow("never stored") << ""
                                  << "" << false;
}

void TstFrmLocka::unreachablePlaceIsDropped()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(bool, placed);
    DeskClock f;
    f.store(Key::Loction, QStringLiteral("Left"), left);
    f.store(Key::Loction, QStringLiteral("Top"), top);
    FrmLocka* clock = f.open();
    // Not placed by us: the window system puts it where a new window goes.
    QCOMPARE(clock->testAttribute(Qt::WA_Moved), placed);
    QCOMPARE(f.p.windowEffects.placedAsNew.contains(clock), !placed);
    if (placed) {
        QCOMPARE(clock->pos(), ClockFace::storedPosition(left, top).value());
    }
}

void TstFrmLocka::menuOutlivesTheClock()
{
    DeskClock f;
    FrmLocka* clock = f.open();
    QAction* top = f.item("MnuTop");
    top->trigger();
    QCOMPARE(top->text(), QStringLiteral("取消最前"));
    QCOMPARE(f.p.windowEffects.topmost.value(clock), true);

    f.item("MnuOfficial")->trigger();
    QCOMPARE(f.p.shell.opened, QStringList{WebPage::productSite()});

    f.item("MnuClose")->trigger();
    QTRY_VERIFY(!f.window().tools().clock());
    QCOMPARE(top->text(), QStringLiteral("取消最前"));
    // A new clock is not on top, whatever the menu shows; the next click
    // takes it off top and the caption back.
    f.p.windowEffects.topmost.clear(); // a new window may take the old one's address
    clock = f.open();
    QVERIFY(!f.p.windowEffects.topmost.contains(clock));
    top->trigger();
    QCOMPARE(top->text(), QStringLiteral("总在最前"));
    QCOMPARE(f.p.windowEffects.topmost.value(clock), false);
}

void TstFrmLocka::buttonToggles()
{
    DeskClock f;
    auto* button = f.window().findChild<QPushButton*>(QStringLiteral("CmdLock"));
    button->click();
    QVERIFY(f.window().tools().clock()->isVisible());
    // Opened again by the hotkey's show, it stays the one clock.
    FrmLocka* first = f.window().tools().clock();
    f.p.hotkeys.fire(7);
    QCOMPARE(f.window().tools().clock(), first);
    button->click();
    QTRY_VERIFY(!f.window().tools().clock());
    QCOMPARE(f.stored(Key::Loction, QStringLiteral("Left")).isEmpty(), false);
}

void TstFrmLocka::ticksForReal()
{
    DeskClock f;
    FrmLocka* clock = f.open();
    QVERIFY(clock->digitIn(0) < 0);
    QTRY_COMPARE_WITH_TIMEOUT(clock->digitIn(5), 7, 5000);
}

void TstFrmLocka::realColourKeyLeavesOutWhite()
{
    // The X11 back end's shape: every pixel but the white ones.
    DeskClock f;
    X11WindowEffects effects;
    FrmLocka clock(f.reg, f.p.clock, effects, nullptr);
    QVERIFY(clock.mask().contains(QPoint(130, 10))); // the blank cell
    QVERIFY(!clock.mask().contains(QPoint(20, 10))); // an hour slot, still empty
    clock.tick();
    const QRegion shape = clock.mask();
    QVERIFY(shape.contains(QPoint(20, 10)));
    QVERIFY(shape.contains(QPoint(6, 20)));    // the left cap's panel
    QVERIFY(!shape.contains(QPoint(0, 0)));    // its rounded corner
    QVERIFY(!shape.contains(QPoint(312, 41))); // the right cap's corner
    QVERIFY(!shape.contains(QPoint(150, 40))); // the rows under the pictures
    // In the window's own pixels, whatever the screen's scale: the strip of
    // pictures (it ends with the right cap at 311) and nothing under or
    // beside it.
    QCOMPARE(shape.boundingRect(), QRect(0, 0, 311, 39));
    QVERIFY(shape.intersected(QRect(0, 39, 313, 3)).isEmpty());
    QVERIFY(!shape.contains(QPoint(0, 38)));  // the left cap's lower corner
    QVERIFY(!shape.contains(QPoint(310, 0))); // the right cap's upper corner
    QVERIFY(shape.contains(QPoint(0, 19)));   // the left cap's rim
    QVERIFY(shape.contains(QPoint(310, 19))); // the right cap's rim
    // Drawn at the screen's scale: at 2 the pictures made for it.
    const qreal ratio = clock.devicePixelRatioF();
    const QPixmap cap = clock.findChild<QLabel*>(QStringLiteral("Image2_19"))->pixmap();
    QCOMPARE(cap.devicePixelRatio(), ratio > 1.0 ? 2.0 : 1.0);
    QCOMPARE(cap.deviceIndependentSize().toSize(), QSize(12, 39));
}

void TstFrmLocka::keysOpenTheMenuAndMove_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true << QPoint();
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true << QPoint();
    QTest::newRow("F10 alone") << int(Qt::Key_F10) << int(Qt::NoModifier) << false << QPoint();
    QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << false << QPoint(10, 0);
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << false << QPoint(0, -10);
    QTest::newRow("Ctrl+Left, one pixel")
        << int(Qt::Key_Left) << int(Qt::ControlModifier) << false << QPoint(-1, 0);
    QTest::newRow("Shift+Down does nothing")
        << int(Qt::Key_Down) << int(Qt::ShiftModifier) << false << QPoint();
}

void TstFrmLocka::keysOpenTheMenuAndMove()
{
    // With the focus, the clock's menu and its moving need no mouse; the
    // pin holds it against the keys as against the mouse.
    QFETCH(int, key);
    QFETCH(int, held);
    QFETCH(bool, menu);
    QFETCH(QPoint, moved);
    DeskClock f;
    FrmLocka* clock = f.open();
    QVERIFY(clock);
    clock->move(200, 200);
    clock->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(clock));
    clock->setFocus();
    QTRY_VERIFY(clock->hasFocus());
    const QPoint before = clock->pos();
    QTest::keyClick(clock, Qt::Key(key), Qt::KeyboardModifiers(held));
    QCOMPARE(QApplication::activePopupWidget() != nullptr, menu);
    if (menu) {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(popup && popup->actions().contains(f.item("MnuLck")));
        popup->close();
    }
    QCOMPARE(clock->pos() - before, moved);

    f.item("MnuLck")->trigger();
    QVERIFY(clock->pinned());
    QTest::keyClick(clock, Qt::Key(key), Qt::KeyboardModifiers(held));
    QCOMPARE(clock->pos() - before, moved);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

QTEST_MAIN(TstFrmLocka)
#include "tst_frmlocka.moc"
