// Commands from the command line, as they reach the running program over
// the single-instance channel: `--shutdown --in 30` and the like do what
// "执行" in "定时关机设置" does, `--cancel` what a double-click on LblShut
// does, and `--status` asks the four services for their state.

#include "app/FrmMain.h"
#include "app/texts.h"
#include "launch/LaunchService.h"
#include "launch/texts.h"
#include "period/PeriodService.h"
#include "period/texts.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/IdleTime.h"
#include "reminder/ReminderService.h"
#include "reminder/texts.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "settings/StoredTime.h"
#include "shutdown/ShutSchedule.h"
#include "shutdown/ShutdownService.h"
#include "shutdown/texts.h"
#include "timing/TimeText.h"
#include "ui/StoreError.h"

#include <QJsonDocument>
#include <QJsonObject>

using CommandLine::Answer;
using CommandLine::Command;

namespace {

constexpr auto HKLM = Registry::LocalMachine;

QTime wholeSeconds(const QTime& t)
{
    return QTime(t.hour(), t.minute(), t.second());
}

ShutSchedule::Mode scheduleMode(Command::Mode mode)
{
    switch (mode) {
    case Command::Mode::At:
        return ShutSchedule::Mode::ClockTime;
    case Command::Mode::In:
        return ShutSchedule::Mode::Delay;
    case Command::Mode::Uptime:
        return ShutSchedule::Mode::Uptime;
    case Command::Mode::Idle:
        return ShutSchedule::Mode::Idle;
    }
    return ShutSchedule::Mode::None;
}

QString refusalText(ShutSchedule::Refusal refusal)
{
    switch (refusal) {
    case ShutSchedule::Refusal::Passed:
        return ShutText::Passed;
    case ShutSchedule::Refusal::TooLong:
        return ShutText::TooLong;
    case ShutSchedule::Refusal::Zero:
        return ShutText::Zero;
    case ShutSchedule::Refusal::BelowUptime:
        return ShutText::BelowUptime;
    case ShutSchedule::Refusal::NoIdleTime:
        return ShutText::NoIdleTime;
    case ShutSchedule::Refusal::Silent:
    case ShutSchedule::Refusal::None:
        break;
    }
    return {};
}

// What the status label says of the timed power action, from the service.
QString shutStateText(bool counting)
{
    return counting ? ShutText::Enabled : ShutText::Disabled;
}

} // namespace

Answer FrmMain::runCommand(const Command& command)
{
    switch (command.kind) {
    case Command::Kind::Arm:
        return armFromCommand(command);
    case Command::Kind::Cancel:
        m_shutService->cancel();
        return {0, shutStateText(m_shutService->counting()) + u'\n'};
    case Command::Kind::Status:
        return {0, serviceStatus(command.json)};
    }
    return {CommandLine::kUsageError, {}};
}

Answer FrmMain::armFromCommand(const Command& command)
{
    auto read = [this](const char* name) {
        return m_reg.RegReadString(HKLM, Key::Shut, QLatin1String(name));
    };
    const QDateTime now = m_platform.clock.now();
    const bool clockTime = command.mode == Command::Mode::At;

    // The "每天" box, as a click would leave it: ticking it stores the flag
    // and the start with the session, clearing it stores only the flag.
    // The flag, the entries and an idle time land as one save or not at all.
    ModReg::WriteBatch save(m_reg);
    const bool wasDaily = read("IsEveryday").trimmed().toInt() != 0;
    if (command.daily)
        m_reg.RegWriteString(HKLM, Key::Shut, QStringLiteral("IsEveryday"), Stored::Ticked);
    else if (wasDaily)
        m_reg.RegWriteString(HKLM, Key::Shut, QStringLiteral("IsEveryday"), Stored::Unticked);

    // The fields the command does not name keep what the dialog would show
    // from the store, so it stores them back unchanged, as "执行" does.
    ShutSchedule::Entries entries;
    entries.mode = scheduleMode(command.mode);
    const QString storedMinutes = read("TxtTime");
    entries.txtTime = clockTime ? (storedMinutes.isEmpty() ? QStringLiteral("30") : storedMinutes)
                                : QString::number(command.minutes);
    const std::optional<QTime> storedTime = StoredTime::timeOfDay(read("Time"));
    const QTime picker =
        clockTime ? command.at : (storedTime ? *storedTime : wholeSeconds(now.time()));
    entries.time = QDateTime(now.date(), picker);
    entries.style = command.action;
    const QString storedDay = read("IsToday").trimmed();
    entries.isToday =
        clockTime ? (command.tomorrow ? 1 : 0) : (storedDay == QLatin1String("1") ? 1 : 0);
    ShutSchedule::storeEntries(m_reg, entries);

    ShutSchedule::DialogEntry entry;
    entry.mode = entries.mode;
    entry.dayIndex = entries.isToday;
    entry.picker = picker;
    entry.minutesText = entries.txtTime;
    const ShutSchedule::DialogResult result = ShutSchedule::fromDialog(
        entry, wholeSeconds(now.time()), TimeText::bootSeconds(m_platform.clock.bootMs()),
        m_platform.idleTime.idleMs().has_value());
    if (result.refusal == ShutSchedule::Refusal::None && result.arming.idle)
        m_reg.RegWriteString(HKLM, Key::Main, QStringLiteral("FreeTime"),
                             QString::number(result.arming.seconds));
    if (!save.commit())
        return {CommandLine::kUsageError,
                QStringLiteral("lantoshut: %1\n")
                    .arg(ShutText::NotSaved.arg(storeErrorText(m_reg.RegLastWriteError())))};
    if (command.daily)
        m_platform.autostart.setEnabled(true);
    if (result.refusal != ShutSchedule::Refusal::None) {
        // Refused after the store kept the schedule, as "执行" keeps it: a
        // daily one comes back at the next start, and the user must know.
        QString text = QStringLiteral("lantoshut: %1\n").arg(refusalText(result.refusal));
        if (command.daily)
            text += QStringLiteral("lantoshut: %1\n").arg(ShutText::DailyKept);
        return {CommandLine::kUsageError, text};
    }

    const QString action = ShutText::Actions[command.action];
    m_shutService->arm(result.arming, action, static_cast<std::int16_t>(command.action));

    const QString left = TimeText::span(result.arming.seconds);
    const QString state = shutStateText(m_shutService->counting());
    if (result.arming.idle)
        return {0, CommandText::ArmedIdle.arg(state, action, left) + u'\n'};
    const QDateTime due = now.addSecs(result.arming.seconds);
    return {0, CommandText::ArmedAt.arg(state, action,
                                        due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), left) +
                   u'\n'};
}

QString FrmMain::serviceStatus(bool json) const
{
    // Each service answers for itself: a reminder that has fired or a launch
    // that has run is no longer armed, although its label still shows it
    // enabled until the user double-clicks it.
    struct Service {
        const char* key;
        const char* name;
        bool armed;
        QString state;
        QString left; // empty: the service has no countdown
        QString action;
    };
    auto countdown = [](bool armed, std::int32_t seconds) {
        return armed ? TimeText::span(seconds) : QString();
    };
    const bool shut = m_shutService->counting();
    const bool promt = m_reminder->counting();
    const bool run = m_launch->counting();
    const bool period = m_period->enabled();
    const Service services[] = {
        {"shutdown", "定时关机", shut, shutStateText(shut),
         countdown(shut, m_shutService->state().ShutSeconds()),
         shut ? m_shutService->state().ShutActionText() : QString()},
        {"reminder",
         "定时提醒",
         promt,
         promt ? PromtText::Enabled : PromtText::Disabled,
         countdown(promt, m_reminder->PromtSeconds()),
         {}},
        {"launch",
         "定时启动",
         run,
         run ? RunText::Enabled : RunText::Disabled,
         countdown(run, m_launch->RunSeconds()),
         {}},
        {"period", "时段关机", period, period ? PartText::Enabled : PartText::Disabled, {}, {}},
    };
    if (json) {
        QJsonObject all;
        for (const Service& s : services) {
            QJsonObject o{{QStringLiteral("armed"), s.armed}, {QStringLiteral("state"), s.state}};
            if (!s.left.isEmpty())
                o.insert(QStringLiteral("left"), s.left);
            if (!s.action.isEmpty())
                o.insert(QStringLiteral("action"), s.action);
            all.insert(QLatin1String(s.key), o);
        }
        return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)) + u'\n';
    }
    QString text;
    for (const Service& s : services) {
        text += QString::fromUtf8(s.name) + QStringLiteral("  ") + s.state;
        if (s.armed && !s.action.isEmpty())
            text += QStringLiteral("  ") + s.action;
        if (s.armed && !s.left.isEmpty())
            text += QStringLiteral("  ") + s.left;
        text += u'\n';
    }
    return text;
}
