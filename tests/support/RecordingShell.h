#pragma once

#include "platform/Shell.h"

#include <QStringList>

// Records what the program would have opened or started.
class RecordingShell final : public Shell {
public:
    bool open(const QString& pathOrUrl) override
    {
        opened << pathOrUrl;
        return result;
    }
    bool start(const QString& program, const QStringList& arguments, const QString& dir,
               WindowStyle style) override
    {
        started << Start{program, arguments, dir, style};
        return result;
    }

    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
        WindowStyle style;
    };
    QStringList opened;
    QList<Start> started;
    bool result = true;
};
