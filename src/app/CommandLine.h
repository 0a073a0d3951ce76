#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <optional>

// What the arguments of one start of `lantoshut` ask for. Parsing needs no
// display and never opens the settings store, so `lantoshut --help` works
// over ssh and leaves no trace. Commands for the timed power action are
// checked here as far as they can be without the running program, and then
// travel to it over the single-instance channel as one JSON object.
namespace CommandLine {

// A command for the running program.
struct Command {
    enum class Kind { Arm, Cancel, Status };
    enum class Mode { At, In, Uptime, Idle };

    Kind kind = Kind::Status;
    // Arm: the action index of the dialog's list (0 shut down, 1 restart,
    // 2 log off), the mode and its value, and the "每天" box.
    int action = 0;
    Mode mode = Mode::In;
    QTime at;
    bool tomorrow = false;
    int minutes = 0;
    bool daily = false;
    // Status: one JSON object instead of four lines.
    bool json = false;

    QByteArray toJson() const;
    // Nothing when the message is not a well-formed command: wrong type,
    // unknown field or value out of range.
    static std::optional<Command> fromJson(const QByteArray& message);
    friend bool operator==(const Command&, const Command&) = default;
};

// The running program's answer to a command: exit status and text, sent
// back over the channel as "<status>\n<text>".
struct Answer {
    int exitCode = 0;
    QString text;

    QByteArray toMessage() const;
    static std::optional<Answer> fromMessage(const QByteArray& message);
};

struct Result {
    enum class Kind {
        Start, // run the program (or hand over to the one that runs)
        Print, // write text and leave with exitCode
        Send,  // hand command to the running program (starting one if none)
    };
    Kind kind = Kind::Start;
    QString text;
    bool toStandardError = false;
    int exitCode = 0;
    Command command;
    // Start hidden in the tray, also at the first start.
    bool tray = false;
};

// arguments: the whole command line, the program's name first. Qt's own
// options (-platform, -display, -style, -session, ...) are accepted and
// left for QApplication.
Result parse(const QStringList& arguments);

// The exit status of a usage error and of a refused command.
constexpr int kUsageError = 1;

} // namespace CommandLine
