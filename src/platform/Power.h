#pragma once

#include "platform/Refusal.h"

#include <QString>

#include <cstdint>
#include <functional>

class QObject;

// Ending the system or the user's session. The flags are those of Windows'
// ExitWindowsEx, so the power code reads the same on every platform.
class Power {
public:
    enum Flag : std::uint32_t {
        Logoff = 0,
        Shutdown = 1,
        Reboot = 2,
        Force = 4, // end the other programs without asking them
    };

    // Why the platform did not start the action.
    using Refusal = ::Refusal;

    struct Result {
        Refusal refusal = Refusal::None;
        QString detail; // the platform's own words, for the curious
        bool ok() const { return refusal == Refusal::None; }
    };
    using Done = std::function<void(const Result&)>;

    virtual ~Power() = default;

    // Whether the shutdown privilege must be enabled before an action.
    virtual bool isNtPlatform() const = 0;
    virtual void enableShutdownPrivilege() = 0;
    // Asks the system to start the action; once it has, the system ends
    // this process too. The answer may take a while (a busy or hung
    // service), so done runs later on this thread, never inside this call,
    // and not at all once context is gone.
    virtual void exitWindows(std::uint32_t flags, QObject* context, Done done) = 0;
};
