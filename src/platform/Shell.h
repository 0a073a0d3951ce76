#pragma once

#include <QString>
#include <QStringList>

// Opening files and starting programs.
class Shell {
public:
    // How a started program's first window appears (Windows' show styles).
    enum class WindowStyle {
        Hidden = 0,
        Normal = 1,
        MinimizedFocus = 2,
        Maximized = 3,
        NormalNoFocus = 4, // shown, leaving the focus where it is
    };

    virtual ~Shell() = default;

    // Opens a document or address with the desktop's default application.
    virtual bool open(const QString& pathOrUrl) = 0;
    // Starts a program directly (no shell between), not waiting for it.
    virtual bool start(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory, WindowStyle style) = 0;
};
