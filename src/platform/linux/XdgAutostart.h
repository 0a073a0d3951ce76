#pragma once

#include "platform/Autostart.h"

#include <QString>

// ~/.config/autostart/lantoshut.desktop, whose Exec line starts the program
// at its absolute path, quoted as the Desktop Entry format asks, in the
// tray: a start at login never brings a window up, not even that of a copy
// the session manager started first.
class XdgAutostart final : public Autostart {
public:
    // program: the absolute path of the executable to start.
    explicit XdgAutostart(const QString& program);

    bool setEnabled(bool enabled) override;
    bool isEnabled() const override;

    QString entryPath() const;

    // The Exec value that starts exactly this path: quoted, with ", `, $
    // and \ escaped, and the result escaped once more as a string value.
    static QString execLine(const QString& program);

private:
    QString m_program;
};
