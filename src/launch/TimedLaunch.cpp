#include "launch/TimedLaunch.h"

#include "platform/Shell.h"
#include "settings/texts.h"

#include <QFileInfo>

TimedLaunch::TimedLaunch(const Clock& clock, Shell& shell) : m_shell(shell), m_count(clock) {}

QStringList TimedLaunch::launch()
{
    QStringList missing;
    for (const QString& path : m_paths) {
        if (path.isEmpty() || path == SettingsText::RunPathPlaceholder)
            continue;
        // The path is one name, exactly as shown: never split on blanks or
        // handed to a shell, whatever characters it holds.
        const QFileInfo info(path);
        if (!info.isFile()) {
            missing << path;
            continue;
        }
        // An absolute path, so the start cannot look the name up in PATH.
        const QString file = info.absoluteFilePath();
        if (info.isExecutable() &&
            m_shell.start(file, {}, info.absolutePath(), Shell::WindowStyle::NormalNoFocus))
            continue;
        // A document with the execute bit (every file on some USB sticks
        // has it) cannot be started; its application opens it instead.
        m_shell.open(file);
    }
    return missing;
}
