#pragma once

#include <QString>
#include <QStringList>

// What the arguments of one start of `lantoshut` ask for. Parsing needs no
// display and never opens the settings store, so `lantoshut --help` works
// over ssh and leaves no trace.
namespace CommandLine {

struct Result {
    enum class Kind {
        Start, // run the program (or hand over to the one that runs)
        Print, // write text and leave with exitCode
    };
    Kind kind = Kind::Start;
    QString text;
    bool toStandardError = false;
    int exitCode = 0;
};

// arguments: the whole command line, the program's name first. Qt's own
// options (-platform, -display, -style, -session, ...) are accepted and
// left for QApplication.
Result parse(const QStringList& arguments);

// The exit status of a usage error.
constexpr int kUsageError = 1;

} // namespace CommandLine
