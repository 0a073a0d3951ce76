#include "period/PeriodService.h"

#include "platform/Clock.h"
#include "platform/WakeSource.h"

#include <QTimeZone>
#include <QTimer>

PeriodService::PeriodService(const Clock& clock, ModReg& reg, Power& power, WakeSource& wake,
                             QObject* parent)
    : QObject(parent), m_clock(clock), m_wake(wake), m_part(clock, reg, power),
      m_timer1(new QTimer(this))
{
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(CheckMs);
    connect(m_timer1, &QTimer::timeout, this, &PeriodService::check);
    connect(&m_part, &PeriodShutdown::refused, this, &PeriodService::refused);

    connect(&m_wake, &WakeSource::woken, this, [this] {
        if (m_running && m_waits)
            check();
    });
    connect(&m_wake, &WakeSource::clockChanged, this, [this] {
        if (m_running && m_waits)
            check();
    });
    connect(&m_wake, &WakeSource::storeChanged, this, [this] {
        if (!m_running || !m_waits)
            return;
        check();
        if (m_waits)
            m_timer1->start();
    });
}

void PeriodService::start()
{
    m_running = true;
    m_waits = m_wake.tellsChanges();
    // From the moment the program runs: a computer started inside a
    // forbidden window is shut down at the first look.
    m_timer1->setSingleShot(m_waits);
    m_timer1->start();
}

void PeriodService::stop()
{
    m_running = false;
    m_timer1->stop();
    if (m_waits)
        m_wake.wakeAt(QDateTime());
}

void PeriodService::check()
{
    const PeriodShutdown::Outcome outcome = m_part.tick();
    m_enabled = outcome.enabled;
    Q_EMIT checked(outcome.enabled);
    if (m_running && m_waits)
        sleepFor(outcome);
}

void PeriodService::sleepFor(const PeriodShutdown::Outcome& outcome)
{
    if (!m_wake.tellsChanges()) {
        lookEvery50Ms();
        return;
    }
    QDateTime instant;
    if (outcome.steadyMs) {
        const QDateTime now = m_clock.now();
        instant = now.addMSecs(*outcome.steadyMs);
        // The windows are times of the local day: where the zone's offset
        // changes before then (summer time), the day is looked at again
        // at that change.
        const QTimeZone::OffsetData change = now.timeZone().nextTransition(now);
        if (change.atUtc.isValid() && change.atUtc < instant)
            instant = change.atUtc;
    }
    m_wake.wakeAt(instant);
    if (!m_wake.tellsChanges())
        lookEvery50Ms();
}

void PeriodService::lookEvery50Ms()
{
    m_waits = false;
    m_timer1->setSingleShot(false);
    m_timer1->start();
}
