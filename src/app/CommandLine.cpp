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
    result.text += CommandText::TryHelp.arg(kProgram) + u'\n';
    return result;
}

QString helpText(const QCommandLineParser& parser)
{
    // Without a QCoreApplication the parser cannot name the program, and
    // with one it would name the path it was started by.
    // Qt's own heading stays English without a translator, which --help
    // runs without.
    QString text = parser.helpText();
    text.remove(0, text.indexOf(u'\n') + 1);
    text.replace(QStringLiteral("\nOptions:\n"), u'\n' + CommandText::OptionsHeading + u'\n');
    return CommandText::Usage.arg(kProgram) + text + CommandText::Examples;
}

// Qt's words for a command line it cannot read, in ours; the option comes
// from between the quotes of Qt's text.
QString parserError(const QCommandLineParser& parser)
{
    const QString error = parser.errorText();
    if (!parser.unknownOptionNames().isEmpty())
        return CommandText::UnknownOption.arg(
            parser.unknownOptionNames().join(QStringLiteral("', '")));
    static const QRegularExpression quoted(QStringLiteral("'(.*)'"));
    const QString option = quoted.match(error).captured(1);
    if (error.startsWith(QLatin1String("Missing value")))
        return CommandText::MissingValue.arg(option);
    if (error.startsWith(QLatin1String("Unexpected value")))
        return CommandText::UnexpectedValue.arg(option);
    return error;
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
    parser.setApplicationDescription(CommandText::Description);
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        CommandText::HelpOption);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     CommandText::VersionOption);
    const QCommandLineOption shutdown(QStringLiteral("shutdown"), CommandText::ShutdownOption);
    const QCommandLineOption reboot(QStringLiteral("reboot"), CommandText::RebootOption);
    const QCommandLineOption logoff(QStringLiteral("logoff"), CommandText::LogoffOption);
    const QCommandLineOption at(QStringLiteral("at"), CommandText::AtOption,
                                CommandText::TimeValue);
    const QCommandLineOption tomorrow(QStringLiteral("tomorrow"), CommandText::TomorrowOption);
    const QCommandLineOption in(QStringLiteral("in"), CommandText::InOption,
                                CommandText::MinutesValue);
    const QCommandLineOption uptime(QStringLiteral("uptime"), CommandText::UptimeOption,
                                    CommandText::MinutesValue);
    const QCommandLineOption idle(QStringLiteral("idle"), CommandText::IdleOption,
                                  CommandText::MinutesValue);
    const QCommandLineOption daily(QStringLiteral("daily"), CommandText::DailyOption);
    const QCommandLineOption cancel(QStringLiteral("cancel"), CommandText::CancelOption);
    const QCommandLineOption status(QStringLiteral("status"), CommandText::StatusOption);
    const QCommandLineOption json(QStringLiteral("json"), CommandText::JsonOption);
    QCommandLineOption tray(QStringLiteral("tray"), QStringLiteral("Start hidden in the tray."));
    tray.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, shutdown, reboot, logoff, at, tomorrow, in, uptime, idle,
                       daily, cancel, status, json, tray});
    acceptQtOptions(parser);

    if (!parser.parse(arguments))
        return usageError(parserError(parser));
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
        return usageError(
            CommandText::UnexpectedArgument.arg(parser.positionalArguments().constFirst()));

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
        return usageError(CommandText::JsonWithStatus);
    if (parser.isSet(cancel)) {
        if (arming || parser.isSet(status))
            return usageError(CommandText::CancelAlone);
        result.command.kind = Command::Kind::Cancel;
        return result;
    }
    if (parser.isSet(status)) {
        if (arming)
            return usageError(CommandText::StatusAlone);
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
        return usageError(CommandText::TomorrowWithAt);
    if (actions.size() > 1)
        return usageError(CommandText::OneAction);
    if (actions.isEmpty())
        return usageError(CommandText::NoAction);
    if (modes.size() > 1)
        return usageError(CommandText::OneMode);
    if (modes.isEmpty())
        return usageError(CommandText::NoMode);

    Command& command = result.command;
    command.kind = Command::Kind::Arm;
    command.action = parser.isSet(shutdown) ? 0 : parser.isSet(reboot) ? 1 : 2;
    command.daily = parser.isSet(daily);
    if (parser.isSet(at)) {
        const std::optional<QTime> time = timeOfDay(parser.value(at));
        if (!time)
            return usageError(CommandText::BadTime.arg(parser.value(at)));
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
        return usageError(CommandText::BadMinutes.arg(minutesOption.names().constFirst(), text));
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
