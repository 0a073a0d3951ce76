#include "ui/ClickLabel.h"

#include "ui/texts.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

const QColor FocusFrame(0x0b, 0x4f, 0x8a);

// A status label to a screen reader: its text with the time left as its
// name, and, where the keys can stop its service, that as its default
// action ("press", which a reader's "activate" calls).
class AccessibleClickLabel final : public QAccessibleWidget {
public:
    explicit AccessibleClickLabel(ClickLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText), m_label(label)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_label && m_label->accessibleName().isEmpty())
            return m_label->spokenText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (m_label && (m_label->focusPolicy() & Qt::TabFocus))
            names.prepend(pressAction());
        return names;
    }
    QString localizedActionDescription(const QString& action) const override
    {
        return action == pressAction() ? AppText::StopService
                                       : QAccessibleWidget::localizedActionDescription(action);
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && m_label && (m_label->focusPolicy() & Qt::TabFocus))
            m_label->activate();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QPointer<ClickLabel> m_label;
};

QAccessibleInterface* clickLabelAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("ClickLabel"))
        return nullptr;
    auto* label = qobject_cast<ClickLabel*>(object);
    return label ? new AccessibleClickLabel(label) : nullptr;
}

} // namespace

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(clickLabelAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Clickable labels carry notices, paths and other texts we did not write;
    // a rich-text label would load whatever images such a text names.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

void ClickLabel::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (held == Qt::NoModifier && !event->isAutoRepeat() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        activate();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::activate()
{
    Q_EMIT doubleClicked();
}

QString ClickLabel::spokenText() const
{
    // A stopped service shows 00:00:00 beside it, which tells nothing.
    const QString left = m_timeLabel ? m_timeLabel->text() : QString();
    const bool counting =
        std::any_of(left.cbegin(), left.cend(), [](QChar c) { return c.isDigit() && c != u'0'; });
    return counting ? AppText::StatusWithTimeLeft.arg(text(), left) : text();
}

void ClickLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A frame of our own: the style's dotted one took the text's green and
    // was hard to see on the pale panel. This blue stands out about 8:1.
    QPainter painter(this);
    painter.setPen(QPen(FocusFrame, 2));
    painter.drawRect(QRectF(contentsRect()).adjusted(1, 1, -1, -1));
}
