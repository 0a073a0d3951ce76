#include "ui/BalloonQueue.h"

#include <QTimer>

BalloonQueue::BalloonQueue(int minShowMs, Show show, QObject* parent)
    : QObject(parent), m_show(std::move(show)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(minShowMs);
    connect(m_timer, &QTimer::timeout, this, &BalloonQueue::showNext);
}

void BalloonQueue::add(const Balloon& balloon)
{
    if (!m_timer->isActive()) {
        m_waiting.clear();
        m_waiting << balloon;
        showNext();
        return;
    }
    if (balloon == m_current || m_waiting.contains(balloon))
        return;
    m_waiting << balloon;
}

void BalloonQueue::next()
{
    if (m_timer->isActive())
        showNext();
}

void BalloonQueue::clear()
{
    m_timer->stop();
    m_waiting.clear();
}

void BalloonQueue::showNext()
{
    if (m_waiting.isEmpty()) {
        m_timer->stop();
        return;
    }
    m_current = m_waiting.takeFirst();
    m_timer->start();
    m_show(m_current);
}
