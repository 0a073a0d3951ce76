#pragma once

#include "platform/Power.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

// Records the power calls in order, at once: "privilege", then "exit 5"
// and so on. Answers each request later on the event loop with refusal
// (a success unless told otherwise, as a system that does not allow the
// action). Set hold to answer only when the test calls answer().
class RecordingPower final : public Power {
public:
    bool isNtPlatform() const override { return nt; }
    void enableShutdownPrivilege() override { calls << QStringLiteral("privilege"); }
    void exitWindows(std::uint32_t flags, QObject* context, Done done) override
    {
        calls << QStringLiteral("exit %1").arg(flags);
        pending.append({QPointer<QObject>(context), std::move(done)});
        if (!hold)
            QMetaObject::invokeMethod(
                context, [this] { answer(); }, Qt::QueuedConnection);
    }

    // Answers the oldest request whose asker is still there; those whose
    // asker is gone are dropped unheard.
    void answer()
    {
        while (!pending.isEmpty()) {
            const Pending p = pending.takeFirst();
            if (p.context) {
                ++answered;
                p.done(refusal);
                return;
            }
        }
    }

    bool nt = true;
    Result refusal;
    bool hold = false;
    QStringList calls;
    // Answers that reached their asker.
    int answered = 0;

private:
    struct Pending {
        QPointer<QObject> context;
        Done done;
    };
    QList<Pending> pending;
};
