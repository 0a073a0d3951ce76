#pragma once

#include "platform/Refusal.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QObject;

// Setting the machine's clock.
class SystemTime {
public:
    struct Outcome {
        bool ok = false;
        // Why the system refused, in its own words; empty on success.
        QString reason;
        // The kind of refusal, for a reason in the user's language.
        Refusal refusal = Refusal::None;
    };
    using Done = std::function<void(const Outcome&)>;

    virtual ~SystemTime() = default;

    // Asks the system to set its clock to the instant utc. The answer may
    // take a while (the system may check the user's rights), so done runs
    // later on this thread, never inside this call, and not at all once
    // context is gone.
    virtual void setUtc(const QDateTime& utc, QObject* context, Done done) = 0;
};
