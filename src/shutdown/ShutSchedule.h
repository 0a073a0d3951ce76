#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

class ModReg;

// How a timed power action gets its starting count: from the dialog's
// entries, or from the stored schedule when the program starts.
namespace ShutSchedule {

enum class Mode { None, ClockTime, Delay, Uptime, Idle };

// A countdown to start.
struct Arming {
    std::int32_t seconds = 0;
    bool idle = false; // reloaded on every input
};

// The seconds from now until the time of day t, today when it is later,
// else tomorrow (equal to now: a full day).
std::int32_t untilNext(const QTime& now, const QTime& t);

// The number at the start of a text, as a minutes box reads it: "" and
// "abc" give 0, "12ab" gives 12; huge numbers stop growing at INT64_MAX.
std::int64_t leadingNumber(const QString& text);

// --- The dialog ---

enum class Refusal {
    None,        // arm
    Silent,      // arm nothing and say nothing (no mode, no day chosen)
    Passed,      // the time today has passed
    TooLong,     // more than 1440 minutes (or more seconds than a count holds)
    Zero,        // no minutes
    BelowUptime, // the uptime is already reached
    NoIdleTime,  // this session cannot see keyboard and mouse input
};

struct DialogEntry {
    Mode mode = Mode::None;
    int dayIndex = 0; // 0 today, 1 tomorrow, -1 typed text
    QTime picker;
    QString minutesText;
};

struct DialogResult {
    Refusal refusal = Refusal::None;
    Arming arming;
};

DialogResult fromDialog(const DialogEntry& entry, const QTime& now, std::int64_t uptimeSeconds,
                        bool idleTimeAvailable);

// What "执行" stores under Software\LantoShut\Shut before its checks, so the
// dialog opens with the last entry, also one that was refused.
struct Entries {
    Mode mode = Mode::None;
    QString txtTime;
    QDateTime time;
    int style = 0;   // the action list's index, -1 for typed text
    int isToday = 0; // the day list's index
};

// All of them or none: a save cut short (a kill, a full disk) must not
// leave the new mode with the old minutes, which the next start would arm.
// Joins a batch that is open already; true when the writes went in (for a
// joined batch, the outer commit decides).
bool storeEntries(ModReg& reg, const Entries& entries);

// --- Start-up ---

// The values of Software\LantoShut\Shut as stored.
struct Stored {
    QString op1, op2, op3, op4;
    QString time;
    QString txtTime;
    QString style;
    QString isEveryday;
};

struct StartupResult {
    bool balloon = false;              // a daily schedule exists
    std::optional<Arming> arming;      // what to count down, if anything
    std::optional<QString> actionText; // nothing: keep the current one
    std::int16_t style = -1;           // -1: no action at zero
};

// A schedule that would harm is not armed: 0 minutes (a forced action in
// the first second of every start), a delay above 1440 minutes, counts
// beyond 32 bits, texts that are not numbers or times, and an idle count in
// a session that cannot see input. A stored action other than 0, 1 or 2 (a
// typed text in the dialog's list) counts down to no action at all, as it
// did when it was armed from the dialog.
StartupResult fromStore(const Stored& stored, const QTime& now, std::int64_t uptimeSeconds,
                        bool idleTimeAvailable);

} // namespace ShutSchedule
