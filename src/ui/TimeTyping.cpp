#include "ui/TimeTyping.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimeEdit>

namespace {

constexpr int kSections = 3;

int largest(int section)
{
    return section == 0 ? 23 : 59;
}

QDateTimeEdit::Section sectionAt(int section)
{
    switch (section) {
    case 0:
        return QDateTimeEdit::HourSection;
    case 1:
        return QDateTimeEdit::MinuteSection;
    default:
        return QDateTimeEdit::SecondSection;
    }
}

int indexOf(QDateTimeEdit::Section section)
{
    switch (section) {
    case QDateTimeEdit::MinuteSection:
        return 1;
    case QDateTimeEdit::SecondSection:
        return 2;
    default:
        return 0;
    }
}

// Keys that only change what the next key types (Shift before the colon,
// AltGr, a dead accent) or that switch a lock: no key of the time of their own.
bool changesNextKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key:
        return true;
    default:
        return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
    }
}

// A digit of any width (an input method's full-width ０–９ too), or -1.
int digitOf(QChar c)
{
    const int value = c.digitValue();
    return c.isDigit() && value >= 0 && value <= 9 ? value : -1;
}

bool isSeparator(QChar c)
{
    // The full-width colon of a Chinese input method counts as well.
    return c == u':' || c == u'：';
}

// Pasted text that is a time: "23:45", "7:05:30", "2345" (full-width too).
bool isPastedTime(const QString& text, bool* withSeparator)
{
    QString plain;
    for (const QChar c : text) {
        const int digit = digitOf(c);
        if (digit >= 0)
            plain += QChar(u'0' + digit);
        else if (isSeparator(c))
            plain += u':';
        else
            return false;
    }
    static const QRegularExpression parts(
        QStringLiteral("^(\\d{1,2})(?::(\\d{1,2}))(?::(\\d{1,2}))?$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
    const QRegularExpressionMatch m = parts.match(plain);
    *withSeparator = m.hasMatch();
    if (!m.hasMatch())
        return digits.match(plain).hasMatch();
    return m.captured(1).toInt() <= 23 && m.captured(2).toInt() <= 59 &&
           m.captured(3).toInt() <= 59;
}

} // namespace

void TimeTyping::install(QTimeEdit* field)
{
    new TimeTyping(field);
}

TimeTyping::TimeTyping(QTimeEdit* field) : QObject(field), m_field(field)
{
    field->installEventFilter(this);
    // The mouse goes to the field's text box; a click there starts afresh.
    if (auto* box = field->findChild<QLineEdit*>())
        box->installEventFilter(this);
}

bool TimeTyping::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_field->isReadOnly()) {
            m_typing = false;
            break;
        }
        // Shift pressed for the colon must not end the entry, or the minutes
        // typed after it land in the seconds.
        if (changesNextKey(key->key()))
            break;
        if (key->matches(QKeySequence::Paste)) {
            paste(false);
            return true;
        }
        // AltGr types some layouts' colon: Qt tells it as a group switch on
        // X11 and as Ctrl+Alt on Windows.
        const Qt::KeyboardModifiers held =
            key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::GroupSwitchModifier);
        const bool altGr = held == (Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Backspace && held == Qt::NoModifier && takeBack())
            return true;
        const QString text = key->text();
        if ((held != Qt::NoModifier && !altGr) || text.size() != 1) {
            m_typing = false;
            m_before.clear();
            break;
        }
        const QChar c = text.front();
        if (digitOf(c) >= 0)
            return typeDigit(digitOf(c));
        if (isSeparator(c)) {
            typeSeparator();
            return true;
        }
        m_typing = false;
        m_before.clear();
        break;
    }
    case QEvent::InputMethod: {
        // An input method hands over what it typed as text, not as keys.
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!text.isEmpty() && !m_field->isReadOnly() && typeText(text, false))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease:
        // The X11 selection pasted with the middle button.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection() && !m_field->isReadOnly()) {
            paste(true);
            return true;
        }
        break;
    case QEvent::ChildPolished:
        // The text box's own menu, about to show: its Paste pastes a time.
        watchMenu(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        m_typing = false;
        m_before.clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TimeTyping::paste(bool selection)
{
    const QString text = QGuiApplication::clipboard()
                             ->text(selection ? QClipboard::Selection : QClipboard::Clipboard)
                             .trimmed();
    bool whole = false;
    // Text that is no time changes nothing (the field would keep a part of it).
    if (isPastedTime(text, &whole))
        typeText(text, whole);
}

void TimeTyping::watchMenu(QObject* child)
{
    auto* menu = qobject_cast<QMenu*>(child);
    if (!menu)
        return;
    auto* box = m_field->findChild<QLineEdit*>();
    // The text box's Paste is the entry tied to its paste slot (by name:
    // the actions carry no other mark).
    for (QAction* action : menu->actions()) {
        if (QObject::disconnect(action, SIGNAL(triggered()), box, SLOT(paste())))
            connect(action, &QAction::triggered, this, [this] { paste(false); });
    }
}

bool TimeTyping::typeText(const QString& text, bool fromHour)
{
    for (const QChar c : text) {
        if (digitOf(c) < 0 && !isSeparator(c))
            return false;
    }
    if (fromHour) {
        startEntry();
        m_first = m_section = 0;
    }
    for (const QChar c : text) {
        if (isSeparator(c))
            typeSeparator();
        else
            typeDigit(digitOf(c));
    }
    return true;
}

void TimeTyping::remember()
{
    m_before.append({m_field->time(), m_first, m_section, m_digits, m_firstDigit, m_moved});
}

bool TimeTyping::takeBack()
{
    if (m_before.isEmpty())
        return false;
    const Before before = m_before.takeLast();
    m_field->setTime(before.time);
    m_typing = true;
    m_first = before.first;
    m_section = before.section;
    m_digits = before.digits;
    m_firstDigit = before.firstDigit;
    m_moved = before.moved;
    showSection();
    return true;
}

void TimeTyping::startEntry()
{
    m_typing = true;
    // With the whole text selected (Ctrl+A) the new time starts at its hour.
    auto* box = m_field->findChild<QLineEdit*>();
    const bool all = box && box->hasSelectedText() && box->selectedText() == box->text();
    m_section = all ? 0 : indexOf(m_field->currentSection());
    m_first = m_section;
    m_digits = 0;
    m_moved = false;
    m_before.clear();
}

bool TimeTyping::typeDigit(int digit)
{
    if (!m_typing)
        startEntry();
    remember();
    if (m_digits == 1) {
        const int value = m_firstDigit * 10 + digit;
        if (value <= largest(m_section)) {
            setSection(m_section, value);
            moveOn();
            return true;
        }
        // "25" is no hour: the 2 stays the hour and the 5 begins the minutes.
        moveOn();
        if (!m_typing)
            return true;
    }
    // A time typed on from an earlier section means what it says: the parts
    // not typed yet are zero, so "23:45" is 23:45:00.
    if (m_section > m_first) {
        for (int later = m_section + 1; later < kSections; ++later)
            setSection(later, 0);
    }
    setSection(m_section, digit);
    m_digits = 1;
    m_firstDigit = digit;
    m_moved = false;
    // No second digit can follow a 3 in the hour or a 6 in the minutes.
    if (digit * 10 > largest(m_section))
        moveOn();
    else
        showSection();
    return true;
}

void TimeTyping::typeSeparator()
{
    if (!m_typing)
        startEntry();
    remember();
    if (m_moved) {
        m_moved = false;
        return;
    }
    moveOn();
    m_moved = false;
}

void TimeTyping::moveOn()
{
    m_digits = 0;
    if (m_section + 1 < kSections) {
        ++m_section;
        m_moved = true;
    } else {
        // The seconds are the last part: the entry is complete.
        m_typing = false;
    }
    showSection();
}

void TimeTyping::setSection(int section, int value)
{
    const QTime t = m_field->time();
    int parts[kSections] = {t.hour(), t.minute(), t.second()};
    parts[section] = value;
    m_field->setTime(QTime(parts[0], parts[1], parts[2]));
}

void TimeTyping::showSection()
{
    m_field->setSelectedSection(sectionAt(m_section));
}
