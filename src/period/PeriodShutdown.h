#pragma once

#include "platform/Power.h"

#include <QObject>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

class Clock;
class ModReg;

// The decision of the forbidden windows of the day. Each tick reads the
// stored windows afresh, so a window saved in the dialog counts from the
// next tick, asks for the forced shutdown while the time lies inside an
// enabled window, and tells how long the decision will stay as it is.
//
// The system is asked once and then left a few seconds to go down before it
// is asked again, so a request that was refused or came to nothing is
// retried without twenty requests a second. A request still waiting for its
// answer holds back the next one for those few seconds and no longer: a
// system that never answers is still asked again. A refusal is told once
// each time the clock enters a window, also when its answer comes after the
// clock has left it.
class PeriodShutdown : public QObject {
    Q_OBJECT
public:
    static constexpr int Windows = 4;
    // How long a request is given before it is made again.
    static constexpr std::int64_t RetryMs = 5000;
    static constexpr std::int64_t DayMs = 24 * 3600 * 1000;

    PeriodShutdown(const Clock& clock, ModReg& reg, Power& power, QObject* parent = nullptr);

    struct Outcome {
        bool enabled = false; // some window is ticked
        // Milliseconds from this tick until the next one could decide
        // otherwise, the store and the clock left as they are: an enabled
        // window begins or ends, or a request is due again. Empty when no
        // enabled window covers any time.
        std::optional<std::int64_t> steadyMs;
    };
    Outcome tick();

    // A window covers the times strictly after its start and strictly
    // before its end, to the second; one that does not start before it
    // ends, or whose times cannot be read, covers nothing.
    static bool covers(const QString& start, const QString& end, const QTime& now);

Q_SIGNALS:
    // The system refused the shutdown, and the user has not yet heard of a
    // refusal in this stay in a window.
    void refused(const Power::Result& result);

private:
    const Clock& m_clock;
    ModReg& m_reg;
    Power& m_power;
    // Boot-clock milliseconds of the last request while inside a window;
    // empty while outside, so the next request starts a new stay.
    std::optional<std::int64_t> m_askedAtMs;
    // Stays in a window are counted; a refusal is told for the stay its
    // request was made in, unless a refusal of that stay or of a later one
    // was told already.
    std::uint64_t m_stay = 0;
    std::uint64_t m_toldStay = 0;
};
