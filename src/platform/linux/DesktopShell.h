#pragma once

#include "platform/Shell.h"

// Documents go to the desktop's default application; programs are started
// directly with QProcess, never through a shell.
class DesktopShell final : public Shell {
public:
    bool open(const QString& pathOrUrl) override;
    bool start(const QString& program, const QStringList& arguments,
               const QString& workingDirectory, WindowStyle style) override;
};
