#pragma once

#include "platform/SystemTime.h"

#include <QList>
#include <QObject>
#include <QPointer>

// Records every instant the program asked the clock to be set to, and
// answers with a success or, when told, with the system's refusal. Set
// hold to answer only when the test calls answer().
class RecordingSystemTime final : public SystemTime {
public:
    void setUtc(const QDateTime& utc, QObject* context, Done done) override
    {
        instants.append(utc);
        pending.append({QPointer<QObject>(context), std::move(done)});
        if (!hold)
            QMetaObject::invokeMethod(
                context, [this] { answer(); }, Qt::QueuedConnection);
    }

    // Answers the oldest request still waiting.
    void answer()
    {
        if (pending.isEmpty())
            return;
        const Pending p = pending.takeFirst();
        if (p.context)
            p.done(refusal.isEmpty() ? Outcome{true, {}, Refusal::None}
                                   : Outcome{false, refusal, refusalKind});
    }

    QList<QDateTime> instants;
    // Non-empty: every request is refused with this reason.
    QString refusal;
    Refusal refusalKind = Refusal::Failed;
    bool hold = false;

private:
    struct Pending {
        QPointer<QObject> context;
        Done done;
    };
    QList<Pending> pending;
};
