// The desktop note: where it opens, its alpha under the mouse, the topmost
// box, and that nothing of it outlives the window.

#include "MainWindowFixture.h"
#include "tools/DeskTools.h"
#include "tools/FrmDest.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

struct Note : MainWindowFixture {
    Note() : MainWindowFixture(QTime(10, 0, 0)) {}
    FrmDest* open()
    {
        window().findChild<QPushButton*>(QStringLiteral("CmdNote"))->click();
        return window().tools().note();
    }
    int alpha(FrmDest* note) { return p.windowEffects.opacity.value(note, -1); }
};

// A point given relative to the note's outline: columns from its left edge
// (-1 means the right edge, one past the last column), rows likewise.
QPoint onNote(const QRect& r, int dx, int dy)
{
    return {dx >= 0 ? r.left() + dx : r.left() + r.width() + dx + 1,
            dy >= 0 ? r.top() + dy : r.top() + r.height() + dy + 1};
}

} // namespace

class TstFrmDest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAtTheRightEdge();
    void alphaFollowsThePointer_data();
    void alphaFollowsThePointer();
    void leavingIsSeenWithinTicks();
    void arrivingWithoutEventsIsSeen_data();
    void arrivingWithoutEventsIsSeen();
    void frameCrossingsAreTold_data();
    void frameCrossingsAreTold();
    void topmostBox();
    void reopenedNoteStartsAfresh();
};

void TstFrmDest::opensAtTheRightEdge()
{
    Note f;
    QCursor::setPos(0, 0);
    FrmDest* note = f.open();
    QVERIFY(note->isVisible());
    const QRect screen = note->screen()->geometry();
    const QRect outline = note->frameGeometry();
    QCOMPARE(outline.left() + outline.width(), screen.width());
    QCOMPARE(outline.top(), (screen.height() - outline.height()) / 3);
    QCOMPARE(f.alpha(note), 150);
    QCOMPARE(note->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText(),
             QStringLiteral("请输入内容"));
    QVERIFY(note->windowIcon().pixmap(16).toImage().pixelColor(8, 8).alpha() == 0);
}

void TstFrmDest::alphaFollowsThePointer_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("alpha");
    QTest::newRow("middle") << 100 << 100 << 220;
    QTest::newRow("left edge") << 0 << 100 << 150;
    QTest::newRow("one in from the left") << 1 << 100 << 220;
    QTest::newRow("top edge") << 100 << 0 << 150;
    QTest::newRow("right edge") << -1 << 100 << 150;
    QTest::newRow("last column") << -2 << 100 << 220;
    QTest::newRow("bottom edge") << 100 << -1 << 150;
    QTest::newRow("far away") << -400 << 100 << 150;
}

void TstFrmDest::alphaFollowsThePointer()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, alpha);
    Note f;
    QCursor::setPos(0, 0);
    FrmDest* note = f.open();
    QCursor::setPos(onNote(note->frameGeometry(), dx, dy));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(note, &enter);
    QCOMPARE(f.alpha(note), alpha);
    // Looking again at the same place tells the window system nothing new.
    const int calls = f.p.windowEffects.opacityCalls;
    note->follow();
    QCOMPARE(f.p.windowEffects.opacityCalls, calls);
}

void TstFrmDest::leavingIsSeenWithinTicks()
{
    Note f;
    QCursor::setPos(0, 0);
    FrmDest* note = f.open();
    auto* timer = note->findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(!timer->isActive());

    // Well inside: the leave event will tell, nothing polls.
    QCursor::setPos(note->frameGeometry().center());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(note, &enter);
    QCOMPARE(f.alpha(note), 220);
    QVERIFY(!timer->isActive());

    // On the very edge, where no event comes when the pointer goes on: the
    // note looks every 10 ms until the pointer is away.
    QCursor::setPos(onNote(note->frameGeometry(), 0, 50));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(note, &leave);
    QCOMPARE(f.alpha(note), 150);
    QVERIFY(timer->isActive());
    QCursor::setPos(onNote(note->frameGeometry(), 1, 50));
    QTRY_COMPARE_WITH_TIMEOUT(f.alpha(note), 220, 2000);
    QCursor::setPos(onNote(note->frameGeometry(), 0, 50) - QPoint(100, 0));
    QTRY_COMPARE_WITH_TIMEOUT(f.alpha(note), 150, 2000);
    QTRY_VERIFY(!timer->isActive());
}

void TstFrmDest::arrivingWithoutEventsIsSeen_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    // On a desktop with frames these are the title bar and the border: the
    // pointer lands there straight from far away and the note gets no event.
    QTest::newRow("top edge row") << 100 << 1;
    QTest::newRow("left edge column") << 1 << 100;
    QTest::newRow("middle") << 100 << 100;
}

void TstFrmDest::arrivingWithoutEventsIsSeen()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    Note f;
    QCursor::setPos(0, 0);
    FrmDest* note = f.open();
    QCOMPARE(f.alpha(note), 150);
    auto* watch = note->findChild<QTimer*>(QStringLiteral("frameWatch"));
    QVERIFY(watch->isActive());

    QCursor::setPos(onNote(note->frameGeometry(), dx, dy));
    QTRY_COMPARE_WITH_TIMEOUT(f.alpha(note), 220, 2000);
    // Away again (the window system tells the leaving), and straight back
    // onto the note after that.
    QCursor::setPos(0, 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(note, &leave);
    QTRY_COMPARE_WITH_TIMEOUT(f.alpha(note), 150, 2000);
    QCursor::setPos(onNote(note->frameGeometry(), dx, dy));
    QTRY_COMPARE_WITH_TIMEOUT(f.alpha(note), 220, 2000);

    // A hidden note looks for nothing.
    note->hide();
    QVERIFY(!watch->isActive());
    QVERIFY(!note->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
}

void TstFrmDest::frameCrossingsAreTold_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("alpha");
    // Whether the note goes on looking: only on the outline's edge, where
    // the next step of the pointer sends no event.
    QTest::addColumn<bool>("looking");
    QTest::newRow("middle") << 100 << 100 << 220 << false;
    QTest::newRow("top edge") << 100 << 0 << 150 << true;
    QTest::newRow("left edge") << 0 << 100 << 150 << true;
}

void TstFrmDest::frameCrossingsAreTold()
{
    // Where the window system tells when the pointer crosses the note's
    // frame, nothing looks while the pointer is away.
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, alpha);
    QFETCH(bool, looking);
    Note f;
    f.p.windowEffects.tellsFrames = true;
    QCursor::setPos(0, 0);
    FrmDest* note = f.open();
    auto* watch = note->findChild<QTimer*>(QStringLiteral("frameWatch"));
    auto* timer = note->findChild<QTimer*>(QStringLiteral("Timer1"));
    QCOMPARE(f.alpha(note), 150);
    QVERIFY(!watch->isActive());
    QVERIFY(!timer->isActive());
    QVERIFY(f.p.windowEffects.frameCrossed.contains(note));

    // The pointer lands on the note; the frame tells, from the event loop.
    int told = 0;
    const auto frameTells = [&] {
        QTimer::singleShot(0, note, [&] {
            f.p.windowEffects.frameCrossed.value(note)();
            ++told;
        });
    };
    QCursor::setPos(onNote(note->frameGeometry(), dx, dy));
    frameTells();
    QTRY_COMPARE(told, 1);
    QCOMPARE(f.alpha(note), alpha);
    QCOMPARE(timer->isActive(), looking);
    QVERIFY(!watch->isActive());

    // Away again, told as well; from there nothing looks.
    QCursor::setPos(0, 0);
    frameTells();
    QTRY_COMPARE(told, 2);
    QCOMPARE(f.alpha(note), 150);
    QTRY_VERIFY(!timer->isActive());
    QVERIFY(!watch->isActive());

    // A hidden note has its frame no longer watched.
    note->hide();
    QVERIFY(!f.p.windowEffects.frameCrossed.contains(note));
}

void TstFrmDest::topmostBox()
{
    Note f;
    FrmDest* note = f.open();
    auto* box = note->findChild<QCheckBox*>(QStringLiteral("Check1"));
    QCOMPARE(box->text(), QStringLiteral("窗体置顶"));
    QVERIFY(!f.p.windowEffects.topmost.contains(note));
    box->click();
    QCOMPARE(f.p.windowEffects.topmost.value(note), true);
    box->click();
    QCOMPARE(f.p.windowEffects.topmost.value(note), false);
}

void TstFrmDest::reopenedNoteStartsAfresh()
{
    Note f;
    FrmDest* note = f.open();
    note->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("买菜"));
    note->findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
    note->close(); // the close box
    QTRY_VERIFY(!f.window().tools().note());
    f.p.windowEffects.topmost.clear(); // a new window may take the old one's address

    // The tray entry opens it again, as new.
    f.window().menus().item(QStringLiteral("MMnuNote"))->trigger();
    note = f.window().tools().note();
    QCOMPARE(note->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText(),
             QStringLiteral("请输入内容"));
    QVERIFY(!note->findChild<QCheckBox*>(QStringLiteral("Check1"))->isChecked());
    QVERIFY(!f.p.windowEffects.topmost.contains(note));
    // The button closes an open note.
    f.window().findChild<QPushButton*>(QStringLiteral("CmdNote"))->click();
    QTRY_VERIFY(!f.window().tools().note());
}

QTEST_MAIN(TstFrmDest)
#include "tst_frmdest.moc"
