#pragma once

#include "reminder/TimedReminder.h"

#include <QObject>

#include <cstdint>

class Clock;
class ModReg;
class QTimer;

// The timed reminder as it runs: TmrPromt counts PromtSeconds down and,
// when the reminder is due, the service says so with the stored message.
// What the user sees of it (the status labels, the card) is the main
// window's; the service only tells it. TmrPromt runs only while a reminder
// counts down, so a program with nothing armed is not woken by it.
class ReminderService : public QObject {
    Q_OBJECT
public:
    ReminderService(const Clock& clock, ModReg& reg, QObject* parent = nullptr);

    std::int32_t PromtSeconds() const { return m_promt.PromtSeconds(); }
    bool counting() const { return m_promt.counting(); }

    // A new countdown replaces whatever ran (the dialog, the command line).
    void arm(std::int32_t seconds);
    // LblPromt double-click: the countdown ends; the stored reminder stays.
    void cancel();
    // The program is leaving: the countdown ends without a word, as there
    // is nobody left to show it to.
    void stop();
    // A stored daily reminder still ahead today is armed again at start-up.
    void rearmAtStartup();
    // TmrPromt's second. Public so a test on a FakeClock can take the
    // seconds by hand.
    void tick();

Q_SIGNALS:
    // A countdown began with this many seconds left.
    void armed(std::int32_t seconds);
    // A second went by; this many are left.
    void counted(std::int32_t seconds);
    // The countdown ended by cancel().
    void cancelled();
    // The time has come: show the message, as stored now. The status stays
    // "enabled" until the label is double-clicked or a new reminder is set;
    // a daily one comes back at the next start.
    void due(const QString& message);

private:
    void syncTimer();

    TimedReminder m_promt;
    QTimer* m_tmrPromt;
};
