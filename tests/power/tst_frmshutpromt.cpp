// The warning card on its own: its texts and count, its button in the
// warning and the reminder use, the close picture, the sound, where it
// comes to rest, and dragging.

#include "RecordingSound.h"
#include "power/FrmShutPromt.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

struct Card {
    Card() : card(new FrmShutPromt(sound, [this] { return action; }))
    {
        card->setAttribute(Qt::WA_DeleteOnClose);
    }
    ~Card() { delete card.data(); }

    QLabel* label() const { return card->findChild<QLabel*>(u"Label2"_s); }
    QPushButton* button() const { return card->findChild<QPushButton*>(u"Command1"_s); }
    QTimer* timer(const char* name) const { return card->findChild<QTimer*>(QLatin1String(name)); }
    // One second of the card's own count.
    void second() { QMetaObject::invokeMethod(timer("Timer2"), "timeout"); }

    RecordingSound sound;
    QString action = u"重启计算机"_s;
    QPointer<FrmShutPromt> card;
};

} // namespace

class TestFrmShutPromt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsDownAndCloses();
    void cancelButton_data();
    void cancelButton();
    void cancelByKeyboard_data();
    void cancelByKeyboard();
    void closePicture();
    void restsAboveTheBottomEdge();
    void dragsWithTheLeftButtonOnly();
    void longMessageReadableWhole_data();
    void longMessageReadableWhole();
};

void TestFrmShutPromt::countsDownAndCloses()
{
    Card c;
    QCOMPARE(c.sound.calls.size(), 1);
    QVERIFY(c.sound.calls[0].startsWith(u"play"_s));
    QVERIFY(c.sound.calls[0].endsWith(u"tixing.wav"_s) || c.sound.calls[0] == u"play "_s);

    c.card->showWarning();
    QVERIFY(c.card->isVisible());
    QVERIFY(c.timer("Timer2")->isActive());
    QCOMPARE(c.label()->text(), u"温馨提示\r\n\r\n您的计算机还有30秒将 重启计算机"_s);
    QCOMPARE(c.button()->text(), u"取消定时关机服务"_s);
    c.second();
    QCOMPARE(c.label()->text(), u"温馨提示:\r\n\r\n您的计算机还有29秒将 重启计算机"_s);

    // A reminder arriving meanwhile replaces the texts; the warning's next
    // second writes its own text again.
    c.card->showReminder(u"开会"_s);
    QCOMPARE(c.label()->text(), u"消息提醒:\r\n\r\n开会"_s);
    QCOMPARE(c.button()->text(), u"我知道啦"_s);
    c.second();
    QCOMPARE(c.label()->text(), u"温馨提示:\r\n\r\n您的计算机还有28秒将 重启计算机"_s);

    // Shown again at 30 (idle input): the count goes on where it was.
    c.card->showWarning();
    QCOMPARE(c.card->warnSeconds(), 28);
    for (int i = 0; i < 28; ++i)
        c.second();
    QCOMPARE(c.label()->text(), u"温馨提示:\r\n\r\n您的计算机还有0秒将 重启计算机"_s);
    QVERIFY(c.card->isVisible());
    c.second();
    QTRY_VERIFY(!c.card);
    QCOMPARE(c.sound.calls.last(), u"stop"_s);
}

void TestFrmShutPromt::cancelButton_data()
{
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("reminder");
    QTest::addColumn<int>("cancels");
    QTest::newRow("warning: cancels the action") << true << false << 1;
    QTest::newRow("warning with a reminder on top: cancels") << true << true << 1;
    QTest::newRow("a reminder alone leaves the action") << false << true << 0;
}

void TestFrmShutPromt::cancelButton()
{
    QFETCH(bool, warning);
    QFETCH(bool, reminder);
    QFETCH(int, cancels);
    Card c;
    if (warning)
        c.card->showWarning();
    if (reminder)
        c.card->showReminder(u"喝水"_s);
    QSignalSpy cancel(c.card.data(), &FrmShutPromt::cancelRequested);
    c.button()->click();
    QCOMPARE(cancel.size(), cancels);
    QTRY_VERIFY(!c.card);
    QCOMPARE(c.sound.calls.last(), u"stop"_s);
}

void TestFrmShutPromt::cancelByKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestFrmShutPromt::cancelByKeyboard()
{
    // The card slides up and counts on its real timers while the user types
    // elsewhere; the user switches to it (as Alt+Tab does) and cancels with
    // the keyboard alone.
    QFETCH(int, key);
    QWidget typing;
    auto* box = new QLineEdit(&typing);
    typing.show();
    typing.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&typing));
    box->setFocus();

    Card c;
    c.card->showWarning();
    QTRY_VERIFY(!c.timer("Timer1")->isActive()); // at rest
    QTRY_VERIFY_WITH_TIMEOUT(c.label()->text().contains(u"29秒"_s), 3000);
    // The card may take the focus, but only when the user asks for it: it
    // shows without being activated (the window manager leaves the focus
    // where the user types; the offscreen test platform activates every
    // window it shows, so that part is seen on the test desktop).
    QVERIFY(!c.card->testAttribute(Qt::WA_X11DoNotAcceptFocus));
    QVERIFY(!(c.card->windowFlags() & Qt::WindowDoesNotAcceptFocus));
    QVERIFY(c.card->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(c.button()->focusPolicy() & Qt::TabFocus);

    c.card->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(c.card.data()));
    // Its button is the first stop on the card.
    if (!c.button()->hasFocus())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(c.button()->hasFocus());
    QSignalSpy cancel(c.card.data(), &FrmShutPromt::cancelRequested);
    QTest::keyClick(c.button(), Qt::Key(key));
    QTRY_COMPARE(cancel.size(), 1);
    QTRY_VERIFY(!c.card);
    QCOMPARE(c.sound.calls.last(), u"stop"_s);
}

void TestFrmShutPromt::closePicture()
{
    Card c;
    c.card->showWarning();
    QSignalSpy exit(c.card.data(), &FrmShutPromt::exitRequested);
    auto* picture = c.card->findChild<QLabel*>(u"Image3"_s);
    QTest::mouseClick(picture, Qt::LeftButton);
    QCOMPARE(exit.size(), 1);
    QTest::mouseClick(picture, Qt::RightButton);
    QCOMPARE(exit.size(), 1);
}

void TestFrmShutPromt::restsAboveTheBottomEdge()
{
    Card c;
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // It starts out of sight, below the screen.
    QVERIFY(c.card->y() >= QGuiApplication::primaryScreen()->geometry().bottom());
    c.card->showWarning();
    QTRY_VERIFY_WITH_TIMEOUT(!c.timer("Timer1")->isActive(), 3000);
    const QRect at = c.card->frameGeometry();
    QCOMPARE(at.right(), free.right());
    // Its top comes to rest just above the line 350 twips (23 px) plus its
    // height above the bottom of the free area.
    const int line = free.bottom() + 1 - at.height() - 23;
    QVERIFY2(at.top() < line && at.top() >= line - 4, qPrintable(QString::number(at.top())));
}

void TestFrmShutPromt::dragsWithTheLeftButtonOnly()
{
    Card c;
    c.card->findChild<QTimer*>(u"Timer1"_s)->stop();
    c.card->move(300, 200);
    c.card->showWarning();
    QVERIFY(QTest::qWaitForWindowExposed(c.card));
    auto* label = c.label();
    const QPoint grab(20, 10);

    auto dragBy = [&](Qt::MouseButton button, const QPoint& delta) {
        const QPoint start = label->mapToGlobal(grab);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(grab), QPointF(start), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        const QPoint to = start + delta;
        QMouseEvent move(QEvent::MouseMove, QPointF(label->mapFromGlobal(to)), QPointF(to),
                         Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(label->mapFromGlobal(to)),
                            QPointF(to), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &release);
    };
    dragBy(Qt::RightButton, QPoint(40, 30));
    QCOMPARE(c.card->pos(), QPoint(300, 200));
    dragBy(Qt::LeftButton, QPoint(40, 30));
    QCOMPARE(c.card->pos(), QPoint(340, 230));
}

void TestFrmShutPromt::longMessageReadableWhole_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("smaller"); // in smaller type than a short one
    QTest::addColumn<bool>("scrolls");
    const QString sixtySix = u"请在下班之前把本周的工作总结发给部门经理，同时记得关闭办公室的空调和"
                             u"电灯，并把门窗锁好以后再离开，周五晚上七点半还有聚餐，别迟到哦！"_s;
    QCOMPARE(sixtySix.size(), 66);
    QTest::newRow("short: as it was") << u"喝水"_s << false << false;
    QTest::newRow("66 characters: smaller type") << sixtySix << true << false;
    QTest::newRow("very long: the smallest type, and it scrolls")
        << sixtySix.repeated(4) << true << true;
}

void TestFrmShutPromt::longMessageReadableWhole()
{
    QFETCH(QString, message);
    QFETCH(bool, smaller);
    QFETCH(bool, scrolls);
    Card c;
    FrmShutPromt* card = c.card.data();
    QVERIFY(card);
    card->findChild<QTimer*>(u"Timer1"_s)->stop();
    card->move(100, 100);
    const QSize size = card->size();
    card->showWarning();
    QVERIFY(QTest::qWaitForWindowExposed(card));
    const int usual = c.label()->font().pointSize();
    card->showReminder(message);

    auto* scroll = card->findChild<QScrollArea*>(u"Scroll2"_s);
    QVERIFY(scroll);
    QCOMPARE(card->size(), size);
    // The message stays above the button, whatever its length.
    QVERIFY(scroll->geometry().bottom() < c.button()->geometry().top());
    QCOMPARE(c.label()->text(), u"消息提醒:\r\n\r\n"_s + message);
    const int points = c.label()->font().pointSize();
    QCOMPARE(points < usual, smaller);
    QVERIFY(points >= 7);
    // All of it is laid out; what the card cannot show at once, the
    // scroll bar reaches.
    QTRY_VERIFY(c.label()->heightForWidth(scroll->viewport()->width()) <= c.label()->height());
    QScrollBar* bar = scroll->verticalScrollBar();
    QTRY_COMPARE(bar->maximum(), std::max(0, c.label()->height() - scroll->viewport()->height()));
    QCOMPARE(bar->maximum() > 0, scrolls);
    QCOMPARE(bar->isVisible(), scrolls);

    // The warning that follows is back in its usual type, from the top.
    bar->setValue(bar->maximum());
    c.second();
    QCOMPARE(c.label()->font().pointSize(), usual);
    QCOMPARE(bar->value(), 0);
}

QTEST_MAIN(TestFrmShutPromt)
#include "tst_frmshutpromt.moc"
