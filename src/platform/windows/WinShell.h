#pragma once

#include "platform/Shell.h"

// Documents and addresses go to ShellExecuteW's "open"; programs are
// started by CreateProcessW at their exact path, with no shell between and
// no search of the PATH.
class WinShell final : public Shell {
public:
    bool open(const QString& pathOrUrl) override;
    bool start(const QString& program, const QStringList& arguments,
               const QString& workingDirectory, WindowStyle style) override;

    // The command line that a program built with the usual C runtime splits
    // back into exactly these arguments, after the program's own quoted
    // path.
    static QString commandLine(const QString& program, const QStringList& arguments);
    // One argument, quoted and escaped only where that is needed.
    static QString quoted(const QString& argument);
    // The show command a window style stands for (SW_HIDE and so on).
    static int showCommand(WindowStyle style);
};
