#include "app/CommandLine.h"

#include "app/texts.h"
#include "shutdown/texts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace CommandLine {

namespace {

const QString kProgram = QStringLiteral("lantoshut");
// The dialog's limits for its minutes box: "(1分钟至1440分钟)". They hold
// for a delay only; the uptime and idle modes take any count of seconds
// that fits, and the running program checks them as the dialog does.
constexpr int kMaxMinutes = 1440;
// One more than the minutes whose seconds fit a count: the dialog refuses
// it as too long, and so does the running program.
constexpr int kBeyondCount = std::numeric_limits<std::int32_t>::max() / 60 + 1;

// Options that QApplication takes out of argv itself. A session manager
// restarts the program with -session, so refusing them would break that.
void acceptQtOptions(QCommandLineParser& parser)
{
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
          "qwindowgeometry", "qwindowtitle", "qwindowicon", "style", "stylesheet", "session"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "sync", "nograb", "dograb", "widgetcount"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

Result failure(const QString& message)
{
    Result result;
    result.kind = Result::Kind::Print;
    result.text = QStringLiteral("%1: %2\n").arg(kProgram, message);
    result.toStandardError = true;
    result.exitCode = kUsageError;
    return result;
}

Result usageError(const QString& message)
{
    Result result = failure(message);
    result.text += QStringLiteral("Try '%1 --help' for more information.\n").arg(kProgram);
    return result;
}

const char kExamples[] =
    "\nExamples:\n"
    "  lantoshut --shutdown --in 30              shut down in 30 minutes\n"
    "  lantoshut --reboot --at 22:30 --tomorrow  restart tomorrow at 22:30\n"
    "  lantoshut --shutdown --idle 20 --daily    after 20 idle minutes, every day\n"
    "  lantoshut --logoff --uptime 120           log off after 2 hours of uptime\n"
    "  lantoshut --cancel                        stop the countdown\n"
    "  lantoshut --status --json                 what each service is doing\n"
    "\n"
    "A command goes to the running program, which is started in the tray when\n"
    "none runs. It is checked as the dialog \"定时关机设置\" checks \"执行\".\n"
    "Exit status: 0 done; 1 a usage error, a refusal or a choice the settings\n"
    "could not keep, told on standard error.\n";

QString helpText(const QCommandLineParser& parser)
{
    // Without a QCoreApplication the parser cannot name the program, and
    // with one it would name the path it was started by.
    QString text = parser.helpText();
    text.remove(0, text.indexOf(u'\n') + 1);
    return QStringLiteral("Usage: %1 [options]\n").arg(kProgram) + text +
           QString::fromUtf8(kExamples);
}

std::optional<QTime> timeOfDay(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("\\A([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?\\z"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).isEmpty() ? 0 : match.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

const QString kTimeForm = QStringLiteral("H:mm:ss");

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

const char* const kModeNames[] = {"at", "in", "uptime", "idle"};
const char* const kKindNames[] = {"arm", "cancel", "status"};

} // namespace

Result parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's options are written with one dash (-platform xcb), so every
    // option with a dash is read as a whole word: -h is --h, never -h -e ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("岚拓关机助手 (LantoShut): timed shutdown, restart and log-off.\n"
                       "Without options it starts in the tray, or shows the main window\n"
                       "of the copy that already runs. With options it arms, cancels or\n"
                       "shows the timed power action of the running program."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption shutdown(QStringLiteral("shutdown"),
                                      QStringLiteral("Shut the computer down (关闭计算机)."));
    const QCommandLineOption reboot(QStringLiteral("reboot"),
                                    QStringLiteral("Restart the computer (重启计算机)."));
    const QCommandLineOption logoff(QStringLiteral("logoff"),
                                    QStringLiteral("Log off (注销计算机)."));
    const QCommandLineOption at(QStringLiteral("at"),
                                QStringLiteral("At a time of day, today (自定时间)."),
                                QStringLiteral("H:MM[:SS]"));
    const QCommandLineOption tomorrow(QStringLiteral("tomorrow"),
                                      QStringLiteral("With --at: tomorrow (明天)."));
    const QCommandLineOption in(QStringLiteral("in"),
                                QStringLiteral("After a delay (延迟时间), 1 to 1440."),
                                QStringLiteral("MINUTES"));
    const QCommandLineOption uptime(
        QStringLiteral("uptime"),
        QStringLiteral("Once the computer has been up this long (开机时间)."),
        QStringLiteral("MINUTES"));
    const QCommandLineOption idle(
        QStringLiteral("idle"),
        QStringLiteral("After this long without mouse or keyboard (无操作时)."),
        QStringLiteral("MINUTES"));
    const QCommandLineOption daily(QStringLiteral("daily"),
                                   QStringLiteral("Again at every start of the program (每天)."));
    const QCommandLineOption cancel(QStringLiteral("cancel"),
                                    QStringLiteral("Stop the countdown."));
    const QCommandLineOption status(
        QStringLiteral("status"), QStringLiteral("Show what each of the four services is doing."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("With --status: as one JSON object."));
    QCommandLineOption tray(QStringLiteral("tray"), QStringLiteral("Start hidden in the tray."));
    tray.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, shutdown, reboot, logoff, at, tomorrow, in, uptime, idle,
                       daily, cancel, status, json, tray});
    acceptQtOptions(parser);

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help))
        return {Result::Kind::Print, helpText(parser), false, 0, {}, false};
    if (parser.isSet(version))
        return {Result::Kind::Print,
                QStringLiteral("%1 %2\n").arg(kProgram, QStringLiteral(LANTOSHUT_VERSION)),
                false,
                0,
                {},
                false};
    // "--in 5 --in 7" would silently mean 7, and a value carried over with
    // its line break is not what the user meant to type.
    const QList<const QCommandLineOption*> ours = {&shutdown, &reboot, &logoff, &at,    &tomorrow,
                                                   &in,       &uptime, &idle,   &daily, &cancel,
                                                   &status,   &json,   &tray};
    const QStringList given = parser.optionNames();
    for (const QCommandLineOption* o : ours) {
        const QStringList names = o->names();
        const auto times = std::count_if(given.cbegin(), given.cend(),
                                         [&names](const QString& n) { return names.contains(n); });
        const QString typed = QStringLiteral("--") + names.constFirst();
        if (times > 1)
            return usageError(CommandText::Repeated.arg(typed));
        if (!o->valueName().isEmpty() && parser.isSet(*o) && hasControlCharacter(parser.value(*o)))
            return usageError(CommandText::ControlCharacter.arg(typed));
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'")
                              .arg(parser.positionalArguments().constFirst()));

    QStringList actions;
    for (const QCommandLineOption* o : {&shutdown, &reboot, &logoff})
        if (parser.isSet(*o))
            actions << o->names().constFirst();
    QStringList modes;
    for (const QCommandLineOption* o : {&at, &in, &uptime, &idle})
        if (parser.isSet(*o))
            modes << o->names().constFirst();
    const bool arming =
        !actions.isEmpty() || !modes.isEmpty() || parser.isSet(tomorrow) || parser.isSet(daily);

    Result result;
    result.kind = Result::Kind::Send;
    if (parser.isSet(json) && !parser.isSet(status))
        return usageError(QStringLiteral("--json goes with --status"));
    if (parser.isSet(cancel)) {
        if (arming || parser.isSet(status))
            return usageError(QStringLiteral("--cancel goes alone"));
        result.command.kind = Command::Kind::Cancel;
        return result;
    }
    if (parser.isSet(status)) {
        if (arming)
            return usageError(QStringLiteral("--status goes alone (or with --json)"));
        result.command.kind = Command::Kind::Status;
        result.command.json = parser.isSet(json);
        return result;
    }
    if (!arming) {
        Result start;
        start.tray = parser.isSet(tray);
        return start;
    }

    if (parser.isSet(tomorrow) && !parser.isSet(at))
        return usageError(QStringLiteral("--tomorrow goes with --at"));
    if (actions.size() > 1)
        return usageError(QStringLiteral("choose one of --shutdown, --reboot and --logoff"));
    if (actions.isEmpty())
        return usageError(QStringLiteral("say what to do: --shutdown, --reboot or --logoff"));
    if (modes.size() > 1)
        return usageError(QStringLiteral("choose one of --at, --in, --uptime and --idle"));
    if (modes.isEmpty())
        return usageError(QStringLiteral("say when: --at, --in, --uptime or --idle"));

    Command& command = result.command;
    command.kind = Command::Kind::Arm;
    command.action = parser.isSet(shutdown) ? 0 : parser.isSet(reboot) ? 1 : 2;
    command.daily = parser.isSet(daily);
    if (parser.isSet(at)) {
        const std::optional<QTime> time = timeOfDay(parser.value(at));
        if (!time)
            return usageError(
                QStringLiteral("--at takes a time of day as H:MM or H:MM:SS, not '%1'")
                    .arg(parser.value(at)));
        command.mode = Command::Mode::At;
        command.at = *time;
        command.tomorrow = parser.isSet(tomorrow);
        return result;
    }

    const QCommandLineOption& minutesOption = parser.isSet(in)       ? in
                                              : parser.isSet(uptime) ? uptime
                                                                     : idle;
    command.mode = parser.isSet(in)       ? Command::Mode::In
                   : parser.isSet(uptime) ? Command::Mode::Uptime
                                          : Command::Mode::Idle;
    const QString text = parser.value(minutesOption);
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
    if (!digits.match(text).hasMatch())
        return usageError(QStringLiteral("--%1 takes a whole number of minutes, not '%2'")
                              .arg(minutesOption.names().constFirst(), text));
    QString number = text;
    while (number.size() > 1 && number.startsWith(u'0'))
        number.remove(0, 1);
    if (command.mode != Command::Mode::In) {
        // The running program checks these against the uptime and the
        // session's input, with the dialog's words; a count too large for
        // any countdown goes as the first one it refuses.
        command.minutes = number.size() > 9 ? kBeyondCount : std::min(number.toInt(), kBeyondCount);
        return result;
    }
    // The dialog's own words for a delay outside its box's range.
    if (number == QLatin1String("0"))
        return failure(ShutText::Zero);
    if (number.size() > 4 || number.toInt() > kMaxMinutes)
        return failure(ShutText::TooLong);
    command.minutes = number.toInt();
    return result;
}

QByteArray Command::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("command"), QLatin1String(kKindNames[static_cast<int>(kind)]));
    switch (kind) {
    case Kind::Arm:
        o.insert(QStringLiteral("action"), action);
        o.insert(QStringLiteral("mode"), QLatin1String(kModeNames[static_cast<int>(mode)]));
        if (mode == Mode::At) {
            o.insert(QStringLiteral("time"), at.toString(kTimeForm));
            o.insert(QStringLiteral("tomorrow"), tomorrow);
        } else {
            o.insert(QStringLiteral("minutes"), minutes);
        }
        o.insert(QStringLiteral("daily"), daily);
        break;
    case Kind::Status:
        o.insert(QStringLiteral("json"), json);
        break;
    case Kind::Cancel:
        break;
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Command> Command::fromJson(const QByteArray& message)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    auto index = [](const QJsonValue& value, const auto& names) -> int {
        for (int i = 0; i < int(std::size(names)); ++i)
            if (value.isString() && value.toString() == QLatin1String(names[i]))
                return i;
        return -1;
    };
    // Every field present must be one this kind of command has.
    auto onlyKeys = [&o](std::initializer_list<const char*> keys) {
        for (const QString& key : o.keys()) {
            if (std::none_of(keys.begin(), keys.end(),
                             [&key](const char* k) { return key == QLatin1String(k); }))
                return false;
        }
        return true;
    };
    auto wholeNumber = [](const QJsonValue& value, int low, int high) -> std::optional<int> {
        if (!value.isDouble())
            return std::nullopt;
        const double d = value.toDouble();
        if (d != double(qint64(d)) || d < low || d > high)
            return std::nullopt;
        return int(d);
    };

    Command command;
    const int kind = index(o.value(QStringLiteral("command")), kKindNames);
    if (kind < 0)
        return std::nullopt;
    command.kind = static_cast<Kind>(kind);
    switch (command.kind) {
    case Kind::Cancel:
        return onlyKeys({"command"}) ? std::optional(command) : std::nullopt;
    case Kind::Status:
        if (!onlyKeys({"command", "json"}) || !o.value(QStringLiteral("json")).isBool())
            return std::nullopt;
        command.json = o.value(QStringLiteral("json")).toBool();
        return command;
    case Kind::Arm:
        break;
    }
    const std::optional<int> action = wholeNumber(o.value(QStringLiteral("action")), 0, 2);
    const int mode = index(o.value(QStringLiteral("mode")), kModeNames);
    if (!action || mode < 0 || !o.value(QStringLiteral("daily")).isBool())
        return std::nullopt;
    command.action = *action;
    command.mode = static_cast<Mode>(mode);
    command.daily = o.value(QStringLiteral("daily")).toBool();
    if (command.mode == Mode::At) {
        if (!onlyKeys({"command", "action", "mode", "time", "tomorrow", "daily"}) ||
            !o.value(QStringLiteral("tomorrow")).isBool())
            return std::nullopt;
        command.at = QTime::fromString(o.value(QStringLiteral("time")).toString(), kTimeForm);
        if (!command.at.isValid())
            return std::nullopt;
        command.tomorrow = o.value(QStringLiteral("tomorrow")).toBool();
        return command;
    }
    const std::optional<int> minutes =
        command.mode == Mode::In ? wholeNumber(o.value(QStringLiteral("minutes")), 1, kMaxMinutes)
                                 : wholeNumber(o.value(QStringLiteral("minutes")), 0, kBeyondCount);
    if (!onlyKeys({"command", "action", "mode", "minutes", "daily"}) || !minutes)
        return std::nullopt;
    command.minutes = *minutes;
    return command;
}

QByteArray Answer::toMessage() const
{
    return QByteArray::number(exitCode) + '\n' + text.toUtf8();
}

std::optional<Answer> Answer::fromMessage(const QByteArray& message)
{
    const qsizetype end = message.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    bool ok = false;
    const int code = message.left(end).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return Answer{code, QString::fromUtf8(message.mid(end + 1))};
}

} // namespace CommandLine
