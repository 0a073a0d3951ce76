#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace CommandLine {

namespace {

const QString kProgram = QStringLiteral("lantoshut");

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

Result usageError(const QString& message)
{
    return {
        Result::Kind::Print,
        QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(kProgram, message),
        true, kUsageError};
}

QString helpText(const QCommandLineParser& parser)
{
    // Without a QCoreApplication the parser cannot name the program, and
    // with one it would name the path it was started by.
    QString text = parser.helpText();
    text.remove(0, text.indexOf(u'\n') + 1);
    return QStringLiteral("Usage: %1 [options]\n").arg(kProgram) + text;
}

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
                       "of the copy that already runs."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    acceptQtOptions(parser);

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help))
        return {Result::Kind::Print, helpText(parser), false, 0};
    if (parser.isSet(version))
        return {Result::Kind::Print,
                QStringLiteral("%1 %2\n").arg(kProgram, QStringLiteral(LANTOSHUT_VERSION)), false,
                0};
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'")
                              .arg(parser.positionalArguments().constFirst()));
    return {};
}

} // namespace CommandLine
