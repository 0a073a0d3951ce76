#pragma once

#include "platform/Power.h"

#include <QStringList>

// Records the power calls in order: "privilege", then "exit 5" and so on.
// Can be told to refuse, as a system that does not allow the action.
class RecordingPower final : public Power {
public:
    bool isNtPlatform() const override { return nt; }
    void enableShutdownPrivilege() override { calls << QStringLiteral("privilege"); }
    Result exitWindows(std::uint32_t flags) override
    {
        calls << QStringLiteral("exit %1").arg(flags);
        return refusal;
    }

    bool nt = true;
    Result refusal;
    QStringList calls;
};
