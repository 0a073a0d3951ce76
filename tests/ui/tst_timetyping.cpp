// Typing a time into a time field: a whole time, one part after another,
// over a selected hour, over the whole text, with the cursor in the hour.

#include "ui/TimeTyping.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// How the user comes into the field before typing.
enum class Arrive { Tab, SelectAll, ClickIntoHour, ShiftSelectMinutes };

// A field behind another box, the way it sits in a dialog, showing the time
// a dialog fills in (the current time, 12:58:33).
struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        field->setDisplayFormat(u"H:mm:ss"_s);
        field->setTime(QTime(12, 58, 33));
        TimeTyping::install(field);
        window.show();
        window.activateWindow();
        before->setFocus();
    }
    QLineEdit* box() const { return field->findChild<QLineEdit*>(); }

    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    QTimeEdit* field = new QTimeEdit(&window);
};

// Types the text key by key; QTest::keyClicks knows Latin-1 only, and an
// input method hands over the full-width colon as a key with its text.
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x100) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
}

} // namespace

class TestTimeTyping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typing_data();
    void typing();
    void arrowsStillStep();
};

void TestTimeTyping::typing_data()
{
    QTest::addColumn<Arrive>("arrive");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("expected");

    QTest::newRow("23:45 after Tab") << Arrive::Tab << u"23:45"_s << QTime(23, 45, 0);
    QTest::newRow("23:45:10 after Tab") << Arrive::Tab << u"23:45:10"_s << QTime(23, 45, 10);
    QTest::newRow("7:05 after Tab") << Arrive::Tab << u"7:05"_s << QTime(7, 5, 0);
    QTest::newRow("07:05:09 with leading zeros") << Arrive::Tab << u"07:05:09"_s << QTime(7, 5, 9);
    QTest::newRow("7:5:3, one digit a part") << Arrive::Tab << u"7:5:3"_s << QTime(7, 5, 3);
    QTest::newRow("full-width colon of an input method")
        << Arrive::Tab << u"23：45"_s << QTime(23, 45, 0);
    QTest::newRow("234510, no separators") << Arrive::Tab << u"234510"_s << QTime(23, 45, 10);
    QTest::newRow("2345, no separators") << Arrive::Tab << u"2345"_s << QTime(23, 45, 0);
    QTest::newRow("0:00:00") << Arrive::Tab << u"0:00:00"_s << QTime(0, 0, 0);
    QTest::newRow("hour only: the rest kept") << Arrive::Tab << u"9"_s << QTime(9, 58, 33);
    QTest::newRow("two-digit hour only: the rest kept")
        << Arrive::Tab << u"19"_s << QTime(19, 58, 33);
    QTest::newRow("25 is no hour: 2 and then 5 minutes")
        << Arrive::Tab << u"25"_s << QTime(2, 5, 0);
    QTest::newRow("digits over the whole selected text")
        << Arrive::SelectAll << u"23:45"_s << QTime(23, 45, 0);
    QTest::newRow("a single digit over the whole text")
        << Arrive::SelectAll << u"5"_s << QTime(5, 58, 33);
    QTest::newRow("cursor in the hour, nothing selected")
        << Arrive::ClickIntoHour << u"23"_s << QTime(23, 58, 33);
    QTest::newRow("selected minutes alone")
        << Arrive::ShiftSelectMinutes << u"07"_s << QTime(12, 7, 33);
    QTest::newRow("selected minutes, then the seconds")
        << Arrive::ShiftSelectMinutes << u"07:09"_s << QTime(12, 7, 9);
}

void TestTimeTyping::typing()
{
    QFETCH(Arrive, arrive);
    QFETCH(QString, keys);
    QFETCH(QTime, expected);

    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTRY_VERIFY(w.before->hasFocus());
    switch (arrive) {
    case Arrive::Tab:
        QTest::keyClick(w.before, Qt::Key_Tab);
        break;
    case Arrive::SelectAll:
        w.field->setFocus();
        QTest::keyClick(w.field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.box()->selectedText(), u"12:58:33"_s);
        break;
    case Arrive::ClickIntoHour:
        QTest::mouseClick(w.box(), Qt::LeftButton, {}, QPoint(3, w.box()->height() / 2));
        QVERIFY(!w.box()->hasSelectedText());
        break;
    case Arrive::ShiftSelectMinutes:
        w.field->setFocus();
        w.box()->setCursorPosition(3);
        QTest::keyClick(w.field, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w.field, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(w.box()->selectedText(), u"58"_s);
        break;
    }
    QTRY_VERIFY(w.field->hasFocus());
    type(w.field, keys);
    QCOMPARE(w.field->time(), expected);
    // What the field shows is what it holds, also once the user leaves it.
    QTest::keyClick(w.field, Qt::Key_Tab);
    QCOMPARE(w.field->time(), expected);
    QCOMPARE(w.box()->text(), expected.toString(u"H:mm:ss"_s));
}

void TestTimeTyping::arrowsStillStep()
{
    // Typing does not take the keys the field already answered.
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTest::keyClick(w.before, Qt::Key_Tab);
    QTRY_VERIFY(w.field->hasFocus());
    QTest::keyClick(w.field, Qt::Key_Up);
    QCOMPARE(w.field->time(), QTime(13, 58, 33));
    type(w.field, u"8"_s);
    QTest::keyClick(w.field, Qt::Key_Right);
    QTest::keyClick(w.field, Qt::Key_Right);
    QTest::keyClick(w.field, Qt::Key_Up);
    QCOMPARE(w.field->time(), QTime(8, 59, 33));
}

QTEST_MAIN(TestTimeTyping)
#include "tst_timetyping.moc"
