#pragma once

#include "platform/Autostart.h"

#include <QString>

// The value "LantoShut_2010" under the user's
// Software\Microsoft\Windows\CurrentVersion\Run key, which Windows reads
// at every logon: the program's path in quotes, so that a folder with a
// blank in its name starts this program and no other.
class WinAutostart final : public Autostart {
public:
    // program: the absolute path of the executable to start.
    explicit WinAutostart(const QString& program);

    bool setEnabled(bool enabled) override;
    bool isEnabled() const override;

    static QString runKey();
    static QString valueName();
    // The command line the entry holds for this program.
    static QString commandLine(const QString& program);

private:
    QString m_program;
};
