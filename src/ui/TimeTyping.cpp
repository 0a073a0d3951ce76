#include "ui/TimeTyping.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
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
        const Qt::KeyboardModifiers held =
            key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const QString text = key->text();
        if (held != Qt::NoModifier || text.size() != 1 || m_field->isReadOnly()) {
            m_typing = false;
            break;
        }
        const QChar c = text.front();
        if (c >= u'0' && c <= u'9')
            return typeDigit(c.digitValue());
        // The full-width colon of a Chinese input method counts as well.
        if (c == u':' || c == u'：') {
            typeSeparator();
            return true;
        }
        m_typing = false;
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        m_typing = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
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
}

bool TimeTyping::typeDigit(int digit)
{
    if (!m_typing)
        startEntry();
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
