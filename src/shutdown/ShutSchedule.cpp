#include "shutdown/ShutSchedule.h"

#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/StoredTime.h"
#include "shutdown/texts.h"
#include "timing/Countdown.h"

#include <limits>

namespace ShutSchedule {

using ::Stored::isTrue;

namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMaxDelayMinutes = 1440;

// A minutes value as stored: digits only, nothing else. Nothing when it is
// not a number or too large for any count.
std::optional<std::int64_t> storedMinutes(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 12)
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return digits.toLongLong();
}

} // namespace

std::int32_t untilNext(const QTime& now, const QTime& t)
{
    return secondsUntilToday(now, t).value_or(secondsUntilTomorrow(now, t));
}

std::int64_t leadingNumber(const QString& text)
{
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::numeric_limits<std::int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

DialogResult fromDialog(const DialogEntry& entry, const QTime& now, std::int64_t uptimeSeconds,
                        bool idleTimeAvailable)
{
    const std::int64_t minutes = leadingNumber(entry.minutesText);
    // 60 × minutes, or -1 when that is more seconds than a count holds.
    const std::int64_t seconds = minutes > kMaxCount / 60 ? -1 : minutes * 60;

    switch (entry.mode) {
    case Mode::None:
        return {Refusal::Silent, {}};
    case Mode::ClockTime:
        if (entry.dayIndex == 0) {
            const std::optional<std::int32_t> today = secondsUntilToday(now, entry.picker);
            if (!today)
                return {Refusal::Passed, {}};
            return {Refusal::None, {*today, false}};
        }
        if (entry.dayIndex == 1)
            return {Refusal::None, {secondsUntilTomorrow(now, entry.picker), false}};
        return {Refusal::Silent, {}};
    case Mode::Delay:
        if (minutes > kMaxDelayMinutes)
            return {Refusal::TooLong, {}};
        if (minutes == 0)
            return {Refusal::Zero, {}};
        return {Refusal::None, {static_cast<std::int32_t>(seconds), false}};
    case Mode::Uptime:
        if (seconds < 0)
            return {Refusal::TooLong, {}};
        if (uptimeSeconds >= seconds)
            return {Refusal::BelowUptime, {}};
        return {Refusal::None, {static_cast<std::int32_t>(seconds - uptimeSeconds), false}};
    case Mode::Idle:
        if (!idleTimeAvailable)
            return {Refusal::NoIdleTime, {}};
        // 0 minutes of idle time would run the forced action in the next
        // second, whatever the user is doing.
        if (minutes == 0)
            return {Refusal::Zero, {}};
        if (seconds < 0)
            return {Refusal::TooLong, {}};
        return {Refusal::None, {static_cast<std::int32_t>(seconds), true}};
    }
    return {Refusal::Silent, {}};
}

bool storeEntries(ModReg& reg, const Entries& entries)
{
    ModReg::WriteBatch batch(reg);
    auto write = [&reg](const char* name, const QString& text) {
        reg.RegWriteString(Registry::LocalMachine, Key::Shut, QLatin1String(name), text);
    };
    const Mode modes[] = {Mode::ClockTime, Mode::Delay, Mode::Uptime, Mode::Idle};
    const char* flags[] = {"Op1", "Op2", "Op3", "Op4"};
    for (int i = 0; i < 4; ++i)
        write(flags[i], entries.mode == modes[i] ? ::Stored::True : ::Stored::False);
    write("TxtTime", entries.txtTime);
    write("Time", StoredTime::dateTimeText(entries.time));
    write("Style", QString::number(entries.style));
    write("IsToday", QString::number(entries.isToday));
    return batch.commit();
}

StartupResult fromStore(const Stored& stored, const QTime& now, std::int64_t uptimeSeconds,
                        bool idleTimeAvailable)
{
    StartupResult result;
    if (stored.isEveryday != QLatin1String("1"))
        return result;
    result.balloon = true;

    // The first chosen mode decides; when its value is missing or unusable
    // nothing is armed, the later modes are not tried.
    if (isTrue(stored.op1)) {
        const std::optional<QTime> t =
            stored.time.isEmpty() ? std::nullopt : StoredTime::timeOfDay(stored.time);
        if (t)
            result.arming = Arming{untilNext(now, *t), false};
    } else if (isTrue(stored.op2) || isTrue(stored.op3) || isTrue(stored.op4)) {
        const std::optional<std::int64_t> minutes = storedMinutes(stored.txtTime);
        if (minutes && *minutes > 0 && *minutes <= kMaxCount / 60) {
            const std::int64_t seconds = *minutes * 60;
            if (isTrue(stored.op2)) {
                if (*minutes <= kMaxDelayMinutes)
                    result.arming = Arming{static_cast<std::int32_t>(seconds), false};
            } else if (isTrue(stored.op3)) {
                if (uptimeSeconds < seconds)
                    result.arming =
                        Arming{static_cast<std::int32_t>(seconds - uptimeSeconds), false};
            } else if (idleTimeAvailable) {
                result.arming = Arming{static_cast<std::int32_t>(seconds), true};
            }
        }
    }

    if (!result.arming)
        return result;
    if (stored.style == QLatin1String("0")) {
        result.actionText = ShutText::StartupShutDown;
        result.style = 0;
    } else if (stored.style == QLatin1String("1")) {
        result.actionText = ShutText::StartupReboot;
        result.style = 1;
    } else if (stored.style == QLatin1String("2")) {
        result.actionText = ShutText::StartupLogoff;
        result.style = 2;
    }
    return result;
}

} // namespace ShutSchedule
