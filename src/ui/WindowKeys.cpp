/*
 * Gives a plain window the Enter and Esc of a dialog through an event filter that the window owns.
 * install makes the filter a child of the window, so it lives as long as the window does. The
 * filter acts only on key presses without modifiers that reach the window itself. pressButton then
 * picks the focused push button, or else the first visible default button. focusField stands
 * apart: it focuses a field and selects its text.
 */
#include "ui/WindowKeys.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

void WindowKeys::install(QWidget* window)
{
    new WindowKeys(window);
}

void WindowKeys::focusField(QWidget* field)
{
    field->setFocus(Qt::TabFocusReason);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
}

WindowKeys::WindowKeys(QWidget* window) : QObject(window), m_window(window)
{
    // Watching the window itself sees a key only once the control with the
    // focus has let it go by.
    window->installEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier, which is masked so it counts as a bare Enter; any other
    // modifier, such as Ctrl+Enter, passes the key on.
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    if (held != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return pressButton();
    case Qt::Key_Escape:
        m_window->close();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool WindowKeys::pressButton()
{
    // The key reached the window, so its focus widget is where it came from.
    auto* button = qobject_cast<QPushButton*>(m_window->focusWidget());
    // A focused button that belongs to another top-level window does not count, so the search
    // falls back to this window's default button.
    if (!button || button->window() != m_window) {
        button = nullptr;
        const QList<QPushButton*> buttons = m_window->findChildren<QPushButton*>();
        for (QPushButton* candidate : buttons) {
            if (candidate->isDefault() && candidate->isVisibleTo(m_window) &&
                candidate->window() == m_window) {
                button = candidate;
                break;
            }
        }
    }
    // Returning false lets Enter go on unhandled when there is no enabled button to press.
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}
