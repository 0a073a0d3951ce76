#include "app/CommandLine.h"
#include "app/FrmMain.h"
#include "app/SingleInstance.h"
#include "app/StoreNotice.h"
#include "app/SystemTray.h"
#include "app/texts.h"
#include "hotkeys/HotkeyTable.h"
#include "hotkeys/texts.h"
#include "platform/Hotkeys.h"
#include "platform/IdleTime.h"
#include "platform/NativePlatform.h"
#include "settings/ModReg.h"
#include "ui/AppFiles.h"
#include "ui/QtChinese.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QProcess>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// How long the answer of the running program may take, and how long a
// program started for a command may take to start listening.
constexpr int kAnswerTimeoutMs = 30000;
constexpr int kStartTimeoutMs = 30000;

// Set for a program started for a command: its standard error goes to a
// file the command reads when the program ends before it answers, and only
// until the program runs.
constexpr char kStartErrorsVariable[] = "LANTOSHUT_START_ERRORS";

int print(const QString& text, bool toStandardError, int exitCode)
{
    NativePlatform::writeOutput(text, toStandardError);
    return exitCode;
}

// What the command says when the program it started ended at once: the
// program's own words on standard error, which name the cause ("could not
// connect to display :1" and the like); the last lines of them if it said
// much.
QString startFailure(const QByteArray& errors)
{
    constexpr qsizetype kShownBytes = 4096;
    QByteArray shown = errors.trimmed();
    if (shown.size() > kShownBytes) {
        shown = shown.right(kShownBytes);
        shown = shown.mid(shown.indexOf('\n') + 1);
    }
    if (shown.isEmpty())
        return u"lantoshut: " + AppText::CannotStart + u'\n';
    return u"lantoshut: " + AppText::CannotStart + u":\n" + QString::fromLocal8Bit(shown) + u'\n';
}

// Hands a command to the program that runs for this user's settings, after
// starting one in the tray when none runs. Needs no display of its own.
int sendCommand(int argc, char* argv[], const CommandLine::Command& command)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lantoshut"));
    const SingleInstance instance(
        NativePlatform::storeLocation(),
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    const QByteArray message = command.toJson();
    using Outcome = SingleInstance::Delivery::Outcome;
    SingleInstance::Delivery delivery = instance.deliver(message, kAnswerTimeoutMs);
    if (delivery.outcome == Outcome::NotReached) {
        // Without a display the program would end at once: say so now.
        if (!NativePlatform::displayNamed())
            return print(u"lantoshut: " + AppText::NoDisplay + u'\n', true, 1);
        // Not on this command's output: a script reading it would wait for
        // the tray program to end.
        QTemporaryFile errors(QDir::tempPath() + QStringLiteral("/lantoshut-start-XXXXXX.txt"));
        errors.open();
        QProcess program;
        program.setProgram(QCoreApplication::applicationFilePath());
        program.setArguments({QStringLiteral("--tray")});
        program.setStandardInputFile(QProcess::nullDevice());
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(errors.fileName().isEmpty() ? QProcess::nullDevice()
                                                                 : errors.fileName());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kStartErrorsVariable), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        qint64 pid = 0;
        if (!program.startDetached(&pid))
            return print(u"lantoshut: " + CommandText::CannotStart + u'\n', true, 1);
        QElapsedTimer waited;
        waited.start();
        while (delivery.outcome == Outcome::NotReached && waited.elapsed() < kStartTimeoutMs) {
            QThread::msleep(100);
            const bool running = NativePlatform::processRunning(pid);
            delivery = instance.deliver(message, kAnswerTimeoutMs);
            // Ended without being reached: not started at all (its last
            // words say why), unless another start got there first.
            if (delivery.outcome == Outcome::NotReached && !running)
                return print(startFailure(errors.readAll()), true, 1);
        }
    }
    // A program that took the command but has not answered may still carry
    // it out: it is neither sent again nor answered for by another start.
    if (delivery.outcome == Outcome::Unanswered)
        return print(QStringLiteral("lantoshut: ") + CommandText::Unanswered + u'\n', true, 1);
    const std::optional<CommandLine::Answer> reply =
        delivery.outcome == Outcome::Answered ? CommandLine::Answer::fromMessage(delivery.answer)
                                              : std::nullopt;
    if (!reply)
        return print(QStringLiteral("lantoshut: ") + CommandText::NoAnswer + u'\n', true, 1);
    return print(reply->text, reply->exitCode != 0, reply->exitCode);
}

} // namespace

#include <cstdio>

int main(int argc, char* argv[])
{
    // Before anything else: --help and --version need no display and must
    // not create the settings store.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Result command = CommandLine::parse(arguments);
    if (command.kind == CommandLine::Result::Kind::Print)
        return print(command.text, command.toStandardError, command.exitCode);
    if (command.kind == CommandLine::Result::Kind::Send)
        return sendCommand(argc, argv, command.command);

    // Qt would end the program with a core dump and a page of text. Qt's
    // own -platform and -display options choose a screen themselves.
    const bool screenChosen = std::any_of(arguments.begin(), arguments.end(), [](const QString& a) {
        return a.startsWith(u"-platform") || a.startsWith(u"--platform") ||
               a.startsWith(u"-display") || a.startsWith(u"--display");
    });
    if (!screenChosen && !NativePlatform::displayNamed())
        return print(u"lantoshut: " + AppText::NoDisplay + u'\n', true, 1);
    // The desktop clock and the main window's clock repaint every second.
    NativePlatform::beforeApplication(true);

    QApplication app(argc, argv);
    NativePlatform::afterApplication();
    QApplication::setApplicationName(QStringLiteral("lantoshut"));
    QApplication::setApplicationVersion(QStringLiteral(LANTOSHUT_VERSION));
    // The program lives in the tray: closing a dialog while the main window
    // is hidden must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    installQtChinese(app);
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans"), QStringLiteral("Sans Serif")});
    font.setPointSize(9);
    QApplication::setFont(font);

    const QString storePath = NativePlatform::storeLocation();
    SingleInstance instance(storePath,
                            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // Started for a command, at login or by the session manager: a program
    // that runs already takes it, and this one leaves quietly instead of
    // bringing its window up.
    const bool startHidden = command.tray || app.isSessionRestored();
    if (!instance.claim(!startHidden))
        return 0;
    // The autostart entry starts the program at login; a copy restarted
    // from a saved session as well would be a second one.
    QObject::connect(&app, &QGuiApplication::saveStateRequest, &app, [](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
    });
    AppFiles::warnAboutMissingFiles();

    QHash<int, QString> hotkeyDescriptions;
    for (int id = 1; id <= HotkeyTable::RowCount; ++id)
        hotkeyDescriptions.insert(id, HotkeyText::Descriptions[id - 1]);
    const std::unique_ptr<NativePlatform> native =
        NativePlatform::create(storePath, std::move(hotkeyDescriptions));
    const Platform& platform = native->platform();
    ModReg reg(platform.registry, platform.codePage);
    SystemTray tray;

    FrmMain window(platform, reg, tray);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &FrmMain::showMainWindow);
    instance.setCommandHandler([&window](const QByteArray& message) {
        const std::optional<CommandLine::Command> request = CommandLine::Command::fromJson(message);
        if (!request) {
            qWarning("lantoshut: refused a malformed command on the single-instance channel");
            return CommandLine::Answer{CommandLine::kUsageError,
                                       QStringLiteral("lantoshut: ") + CommandText::Refused + u'\n'}
                .toMessage();
        }
        return window.runCommand(*request).toMessage();
    });
    QObject::connect(&window, &FrmMain::exited, &app, &QApplication::quit, Qt::QueuedConnection);
    const StoreState& store = native->storeState();
    const QString notice = storeNoticeText(store);
    if (!notice.isEmpty()) {
        // Also for whoever started us from a terminal, with the system's words.
        const QString line = store.detail.isEmpty() ? notice : notice + u" (" + store.detail + u')';
        std::fprintf(stderr, "lantoshut: %s\n", qUtf8Printable(line));
    }
    window.load(notice, startHidden);
    if (qEnvironmentVariableIsSet(kStartErrorsVariable)) {
        // Started for a command and running now: the command stops reading
        // our standard error and removes its file, which must not grow on
        // unseen. Programs we start do not inherit the mark.
        qunsetenv(kStartErrorsVariable);
        std::fflush(stderr);
        if (!std::freopen(QFile::encodeName(QProcess::nullDevice()).constData(), "w", stderr))
            std::fclose(stderr);
    }
    return QApplication::exec();
}
