// Typing a time into a time field: a whole time, one part after another,
// over a selected hour, over the whole text, with the cursor in the hour;
// sent the way keyboards send it (Shift pressed and released around the
// colon, the keypad, an input method's text), with Backspace, Delete and paste.

#include "ui/TimeTyping.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// How the user comes into the field before typing.
enum class Arrive { Tab, SelectAll, ClickIntoHour, ShiftSelectMinutes };

// A field behind another box, the way it sits in a dialog, showing the time
// a dialog fills in (the current time, 12:58:33).
struct Window {
    // Lays out the box before the field and shows 12:58:33 as H:mm:ss. It attaches TimeTyping and
    // leaves the focus on the box before, so each test comes into the field the way its row says.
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
    // The QTimeEdit's inner line edit, which holds the text, cursor and selection that the tests
    // set and read.
    QLineEdit* box() const { return field->findChild<QLineEdit*>(); }
    // Tab into the field from the box before it, as a keyboard user does.
    bool tabIn()
    {
        // Waits for the window to become active before the Tab. If it never does, tabIn returns
        // false and the caller's QVERIFY fails.
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        QTest::keyClick(before, Qt::Key_Tab);
        // Polls until the field has focus, and returns false when QTest's default wait runs out.
        return QTest::qWaitFor([this] { return field->hasFocus(); });
    }
    // The time the field holds, checked to be what it shows once left.
    QTime leave()
    {
        const QTime held = field->time();
        QTest::keyClick(field, Qt::Key_Tab);
        // After the Tab, the text and the time must still agree with the time held before.
        // Otherwise an invalid QTime is returned, which never equals a valid expected time.
        if (box()->text() != held.toString(u"H:mm:ss"_s) || field->time() != held)
            return {};
        return held;
    }

    // Declared before the two children, whose initializers take &window, so it is built first.
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    QTimeEdit* field = new QTimeEdit(&window);
};

// How the keys reach the field.
enum class Keyboard {
    Us,          // a colon is Shift+semicolon: Shift pressed, colon, Shift released
    PlainColon,  // a layout where the colon is a key of its own
    Keypad,      // digits from the numeric keypad, Num Lock switched on first
    InputMethod, // a Chinese input method: its text, the colon full-width
};

// A single press or release, not a click, so one key can stay held while others are sent.
void press(QWidget* w, Qt::Key key, const QString& text, Qt::KeyboardModifiers held = {})
{
    QTest::sendKeyEvent(QTest::Press, w, key, text, held);
}

void release(QWidget* w, Qt::Key key, const QString& text, Qt::KeyboardModifiers held = {})
{
    QTest::sendKeyEvent(QTest::Release, w, key, text, held);
}

// The keys a real keyboard sends for one character. As on X11, the Shift
// press itself already reports Shift held, and its release no longer does.
void typeChar(QWidget* w, QChar c, Keyboard keyboard)
{
    const QString text(c);
    if (c == u'\b') {
        QTest::keyClick(w, Qt::Key_Backspace);
    } else if (c == u'\x7f') {
        QTest::keyClick(w, Qt::Key_Delete);
    } else if (c.isDigit() && keyboard == Keyboard::Keypad) {
        // Qt::Key_0 to Key_9 are consecutive, so '7' gives Key_0 + 7, which is Key_7.
        const auto key = Qt::Key(Qt::Key_0 + c.digitValue());
        press(w, key, text, Qt::KeypadModifier);
        release(w, key, text, Qt::KeypadModifier);
    } else if (c.isDigit() || keyboard == Keyboard::PlainColon) {
        QTest::keyClick(w, c.toLatin1());
    } else if (keyboard == Keyboard::InputMethod) {
        QInputMethodEvent committed;
        // The input method commits text without any key press, and the colon arrives as the
        // full-width '：'.
        committed.setCommitString(c == u':' ? u"："_s : text);
        QApplication::sendEvent(w, &committed);
    } else {
        // The colon on the US layout. The Shift press reports Shift held, the colon comes with
        // Shift, and the Shift release reports none, so the field sees Shift key events on both
        // sides of the colon.
        press(w, Qt::Key_Shift, {}, Qt::ShiftModifier);
        press(w, Qt::Key_Colon, text, Qt::ShiftModifier);
        release(w, Qt::Key_Colon, text, Qt::ShiftModifier);
        release(w, Qt::Key_Shift, {});
    }
}

// Types the text key by key; "\b" is Backspace and "\x7f" Delete.
void type(QWidget* widget, const QString& text, Keyboard keyboard = Keyboard::Us)
{
    if (keyboard == Keyboard::Keypad) {
        // Num Lock is toggled once before the whole text, not before each digit.
        press(widget, Qt::Key_NumLock, {});
        release(widget, Qt::Key_NumLock, {});
    }
    for (const QChar c : text)
        typeChar(widget, c, keyboard);
}

} // namespace

class TestTimeTyping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typing_data();
    void typing();
    void keyboards_data();
    void keyboards();
    void editing_data();
    void editing();
    void pasting_data();
    void pasting();
    void pastingFromTheMenu();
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
    QTest::newRow("234510, no separators") << Arrive::Tab << u"234510"_s << QTime(23, 45, 10);
    QTest::newRow("2345, no separators") << Arrive::Tab << u"2345"_s << QTime(23, 45, 0);
    QTest::newRow("0:00:00") << Arrive::Tab << u"0:00:00"_s << QTime(0, 0, 0);
    // A lone hour replaces only the hour; the minutes and seconds stay 58:33.
    QTest::newRow("hour only: the rest kept") << Arrive::Tab << u"9"_s << QTime(9, 58, 33);
    QTest::newRow("two-digit hour only: the rest kept")
        << Arrive::Tab << u"19"_s << QTime(19, 58, 33);
    // 25 is no hour, so the 5 starts the minutes. The untyped seconds become 0, as with 23:45,
    // giving 2:05:00.
    QTest::newRow("25 is no hour: 2 and then 5 minutes")
        << Arrive::Tab << u"25"_s << QTime(2, 5, 0);
    QTest::newRow("digits over the whole selected text")
        << Arrive::SelectAll << u"23:45"_s << QTime(23, 45, 0);
    QTest::newRow("a single digit over the whole text")
        << Arrive::SelectAll << u"5"_s << QTime(5, 58, 33);
    QTest::newRow("cursor in the hour, nothing selected")
        << Arrive::ClickIntoHour << u"23"_s << QTime(23, 58, 33);
    // Typing over the selected minutes keeps the hour and seconds around them: 58 becomes 07,
    // giving 12:07:33.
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
    // The constructor focused the box before the field, and the test waits for that before moving
    // on.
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
        // x = 3 at mid-height lands inside the hour digits at the left of "12:58:33".
        QTest::mouseClick(w.box(), Qt::LeftButton, {}, QPoint(3, w.box()->height() / 2));
        QVERIFY(!w.box()->hasSelectedText());
        break;
    case Arrive::ShiftSelectMinutes:
        w.field->setFocus();
        // Position 3 is just after "12:", so two Shift+Right presses select "58".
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
    // Tab lands in the hour section, so Up steps 12 to 13.
    QTest::keyClick(w.field, Qt::Key_Up);
    QCOMPARE(w.field->time(), QTime(13, 58, 33));
    type(w.field, u"8"_s);
    QTest::keyClick(w.field, Qt::Key_Right);
    QTest::keyClick(w.field, Qt::Key_Right);
    // Typing 8 replaced the hour and kept the rest, giving 8:58:33. Two Right presses move the
    // cursor into the minutes, so Up steps 58 to 59.
    QTest::keyClick(w.field, Qt::Key_Up);
    QCOMPARE(w.field->time(), QTime(8, 59, 33));
}

void TestTimeTyping::keyboards_data()
{
    QTest::addColumn<Keyboard>("keyboard");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("expected");

    // The field shows 12:58:33 before each entry.
    const struct {
        const char* name;
        Keyboard keyboard;
    } keyboards[] = {{"US layout, Shift for the colon", Keyboard::Us},
                     {"colon without Shift", Keyboard::PlainColon},
                     {"numeric keypad", Keyboard::Keypad},
                     {"input method, full-width colon", Keyboard::InputMethod}};
    const struct {
        const char* keys;
        QTime expected;
    } times[] = {{"23:45", QTime(23, 45, 0)}, {"00:31", QTime(0, 31, 0)},
                 {"9:05", QTime(9, 5, 0)},    {"12:05:30", QTime(12, 5, 30)},
                 {"0:31", QTime(0, 31, 0)},   {"2345", QTime(23, 45, 0)},
                 {"7:5:3", QTime(7, 5, 3)},   {"23:45:10", QTime(23, 45, 10)}};
    // Pairs every keyboard with every time: 4 × 8 = 32 rows, each named "keyboard: keys".
    for (const auto& k : keyboards) {
        for (const auto& t : times) {
            QTest::addRow("%s: %s", k.name, t.keys)
                << k.keyboard << QString::fromLatin1(t.keys) << t.expected;
        }
    }
}

void TestTimeTyping::keyboards()
{
    QFETCH(Keyboard, keyboard);
    QFETCH(QString, keys);
    QFETCH(QTime, expected);

    Window w;
    QVERIFY(w.tabIn());
    type(w.field, keys, keyboard);
    // Checked right after the last key and again after leaving, so neither the typed result nor
    // the result after leaving can differ.
    QCOMPARE(w.field->time(), expected);
    QCOMPARE(w.leave(), expected);
}

void TestTimeTyping::editing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QTime>("expected");

    // "\b" is Backspace, "\x7f" Delete; the field shows 12:58:33 at first.
    QTest::newRow("a wrong minute digit taken back") << u"23:46\b5"_s << QTime(23, 45, 0);
    QTest::newRow("a wrong hour taken back") << u"2\b9:05"_s << QTime(9, 5, 0);
    // Two Backspaces take back the colon and the 1, leaving nothing typed before 23:45.
    QTest::newRow("back over the colon into the hour") << u"1:\b\b23:45"_s << QTime(23, 45, 0);
    // Four Backspaces remove 4, the colon, 3 and 2. With nothing typed, the field goes back to
    // 12:58:33.
    QTest::newRow("all taken back: the time as it was") << u"23:4\b\b\b\b"_s << QTime(12, 58, 33);
    // Backspace removes the final 0, and 1 takes its place: 23:45:11.
    QTest::newRow("a finished time, its last digit retyped")
        << u"23:45:10\b1"_s << QTime(23, 45, 11);
    QTest::newRow("Backspace before typing, then a time") << u"\b23:45"_s << QTime(23, 45, 0);
    // The literal is split after \x7f because a \x escape takes every hex digit that follows.
    // "\x7f23" would be read as one escape.
    QTest::newRow("Delete before typing, then a time") << u"\x7f"
                                                          u"23:45"_s
                                                       << QTime(23, 45, 0);
    // Split for the same reason: the 9 after \x7f is a hex digit too.
    QTest::newRow("Delete inside an entry, then a time") << u"1\x7f"
                                                            u"9:05"_s
                                                         << QTime(9, 5, 0);
}

void TestTimeTyping::editing()
{
    QFETCH(QString, keys);
    QFETCH(QTime, expected);

    Window w;
    QVERIFY(w.tabIn());
    type(w.field, keys);
    QCOMPARE(w.leave(), expected);
}

void TestTimeTyping::pasting_data()
{
    QTest::addColumn<Arrive>("arrive");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QTime>("expected");

    // Tab leaves the hour selected, and a whole pasted time replaces all three parts.
    QTest::newRow("a time over the selected hour") << Arrive::Tab << u"23:45"_s << QTime(23, 45, 0);
    QTest::newRow("a time with Shift+Insert") << Arrive::Tab << u"9:05"_s << QTime(9, 5, 0);
    QTest::newRow("a time with the minutes selected")
        << Arrive::ShiftSelectMinutes << u"23:45"_s << QTime(23, 45, 0);
    // The leading space and the line end are dropped, and the seconds in the text are taken as
    // well.
    QTest::newRow("a time with seconds, copied with a line end")
        << Arrive::SelectAll << u" 7:05:30\n"_s << QTime(7, 5, 30);
    QTest::newRow("full-width digits and colon")
        << Arrive::Tab << u"２３：４５"_s << QTime(23, 45, 0);
    QTest::newRow("digits alone are typed") << Arrive::Tab << u"2345"_s << QTime(23, 45, 0);
    QTest::newRow("digits over the selected minutes")
        << Arrive::ShiftSelectMinutes << u"07"_s << QTime(12, 7, 33);
    // Text that is no time is refused whole, so the field keeps 12:58:33.
    QTest::newRow("words change nothing") << Arrive::Tab << u"明天"_s << QTime(12, 58, 33);
    // Pasted, 25:00 is refused as a whole, unlike typed 25, which becomes 2:05:00 key by key.
    QTest::newRow("no hour 25") << Arrive::Tab << u"25:00"_s << QTime(12, 58, 33);
    QTest::newRow("a date and time change nothing")
        << Arrive::Tab << u"2024/3/7 23:45:00"_s << QTime(12, 58, 33);
}

void TestTimeTyping::pasting()
{
    QFETCH(Arrive, arrive);
    QFETCH(QString, clipboard);
    QFETCH(QTime, expected);

    Window w;
    QVERIFY(w.tabIn());
    if (arrive == Arrive::SelectAll) {
        QTest::keyClick(w.field, Qt::Key_A, Qt::ControlModifier);
    } else if (arrive == Arrive::ShiftSelectMinutes) {
        // Makes the same selection of "58" as typing() does, here after Tab.
        w.box()->setCursorPosition(3);
        QTest::keyClick(w.field, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w.field, Qt::Key_Right, Qt::ShiftModifier);
    }
    QApplication::clipboard()->setText(clipboard);
    // The row's name picks the key: only the row naming Shift+Insert pastes with it, and every
    // other row uses Ctrl+V.
    if (QByteArray(QTest::currentDataTag()).contains("Shift+Insert"))
        QTest::keyClick(w.field, Qt::Key_Insert, Qt::ShiftModifier);
    else
        QTest::keyClick(w.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.field->time(), expected);
    QCOMPARE(w.leave(), expected);
}

void TestTimeTyping::pastingFromTheMenu()
{
    // The text box's own menu pastes a time as the keys do.
    Window w;
    QVERIFY(w.tabIn());
    QApplication::clipboard()->setText(u"23:45"_s);
    // The context menu runs its own event loop inside the sendEvent below. This zero-delay timer
    // fires within that loop, while the menu is open.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Menu texts carry their shortcut after a tab, so the Paste action is found by its
        // platform shortcut rather than by a translated word.
        const QString paste =
            u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            if (action->text().endsWith(paste)) {
                action->trigger();
                break;
            }
        }
        // Closing the menu ends its loop, so sendEvent returns and the test goes on.
        menu->close();
    });
    // A context menu event caused by the keyboard at (5, 5), with the same point mapped to the
    // screen.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            w.field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.field, &event);
    // The 23:45 pasted from the menu must still hold once the field is left, as with Ctrl+V.
    QCOMPARE(w.leave(), QTime(23, 45, 0));
}

QTEST_MAIN(TestTimeTyping)
#include "tst_timetyping.moc"
