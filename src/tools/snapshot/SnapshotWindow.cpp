#include "tools/snapshot/SnapshotWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SnapshotWindow::SnapshotWindow(const QPixmap& screen, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_screen(screen)
{
    setWindowTitle(QStringLiteral("屏幕截图"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
}

QPixmap SnapshotWindow::chosen() const
{
    if (m_selection.width() < 2 || m_selection.height() < 2)
        return m_screen;
    const qreal ratio = m_screen.devicePixelRatio();
    const QRect device(m_selection.topLeft() * ratio, m_selection.size() * ratio);
    return m_screen.copy(device);
}

void SnapshotWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(rect(), m_screen);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
    if (m_selection.isValid()) {
        const qreal ratio = m_screen.devicePixelRatio();
        p.drawPixmap(m_selection, m_screen,
                     QRectF(m_selection.topLeft() * ratio, m_selection.size() * ratio));
        p.setPen(QPen(QColor(0x1e, 0x88, 0xc8), 2));
        p.drawRect(m_selection.adjusted(0, 0, -1, -1));
        const QString size =
            QStringLiteral("%1 × %2").arg(m_selection.width()).arg(m_selection.height());
        const QRect label(m_selection.left(), qMax(0, m_selection.top() - 22), 110, 20);
        p.fillRect(label, QColor(0, 0, 0, 170));
        p.setPen(Qt::white);
        p.drawText(label, Qt::AlignCenter, size);
    }
    const QString hint = QStringLiteral("拖动鼠标选择区域,回车或双击保存,Esc 退出");
    const QRect hintBox(width() / 2 - 200, 12, 400, 26);
    p.fillRect(hintBox, QColor(0, 0, 0, 170));
    p.setPen(Qt::white);
    p.drawText(hintBox, Qt::AlignCenter, hint);
}

void SnapshotWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (m_selection.isValid()) {
            m_selection = QRect();
            update();
        } else {
            close();
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_anchor = event->position().toPoint();
        m_selection = QRect(m_anchor, m_anchor);
        m_dragging = true;
        update();
    }
}

void SnapshotWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_selection = QRect(m_anchor, event->position().toPoint()).normalized() & rect();
    update();
}

void SnapshotWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void SnapshotWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT accepted(chosen());
}

void SnapshotWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT accepted(chosen());
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
