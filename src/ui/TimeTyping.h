#pragma once

#include <QList>
#include <QObject>
#include <QTime>

class QTimeEdit;

// Typing into a time field the way people write a time. A plain QTimeEdit
// jumps to the next section when one is full and then jumps again on the
// ":" that the user types anyway, so "23:45" became 23:58:45; and a digit
// typed where the hour is not selected as a whole was refused. With this
// watcher a digit replaces the section under the cursor, a full section
// moves on, a ":" right after such a move only confirms it, and a time
// typed from its hour through the minutes ("23:45", "7:05") gets zero for
// the parts left out. Arrows, Tab, the wheel and the mouse work as before.
//
// A keyboard sends more than characters: Shift (or AltGr) is pressed before
// the colon on most layouts, so a key without a character that only changes
// the next one belongs to the entry. Backspace takes back the last key of an
// entry; a paste or an input method's text counts as typed, and a pasted
// time with a colon ("23:45") is the whole time, wherever the cursor was.
class TimeTyping : public QObject {
    Q_OBJECT
public:
    // Watches the field for as long as it lives.
    static void install(QTimeEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TimeTyping(QTimeEdit* field);
    bool typeDigit(int digit);
    void typeSeparator();
    // Types text that came whole (a paste, an input method); false and
    // nothing changed when it is not a time.
    bool typeText(const QString& text, bool fromHour);
    void paste(bool selection);
    void watchMenu(QObject* menu);
    void remember();
    bool takeBack();
    void startEntry();
    void moveOn();
    void setSection(int section, int value);
    void showSection();

    QTimeEdit* m_field;
    bool m_typing = false; // inside one entry of digits and separators
    int m_first = 0;       // the section the entry began in
    int m_section = 0;     // 0 hour, 1 minute, 2 second
    int m_digits = 0;      // digits typed into m_section so far
    int m_firstDigit = 0;  // the first of them
    bool m_moved = false;  // a full section just moved on by itself

    // What the field and the entry were before each key of the entry, so
    // that Backspace takes back exactly one key.
    struct Before {
        QTime time;
        int first, section, digits, firstDigit;
        bool moved;
    };
    QList<Before> m_before;
};
