#include "tools/CountdownTimer.h"

#include "timing/TimeText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace {
// Halves to the even neighbour, as every rounding of the program.
double roundHalfEven(double value)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}
} // namespace

CountdownTimer::CountdownTimer(const Clock& clock) : m_elapsed(clock) {}

double CountdownTimer::leadingNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eEdD][+-]?[0-9]+)?))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    QString digits = m.captured(1);
    digits.replace(u'd', u'e').replace(u'D', u'e');
    return digits.toDouble();
}

std::optional<std::int32_t> CountdownTimer::total(const QString& hours, const QString& minutes)
{
    const double seconds = roundHalfEven(leadingNumber(hours) * 3600 + leadingNumber(minutes) * 60);
    if (!std::isfinite(seconds) || seconds > std::numeric_limits<std::int32_t>::max() ||
        seconds < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(seconds);
}

void CountdownTimer::start(std::int32_t seconds)
{
    m_remaining = seconds;
    if (!m_elapsed.running()) {
        m_pausedInto.reset();
        m_elapsed.start(0);
    }
}

void CountdownTimer::pause()
{
    if (!m_elapsed.running())
        return;
    // Started afresh on the turn of the wall-clock second, the count would
    // take the part of a second that passed before the pause a second time.
    m_pausedInto = m_elapsed.msIntoSecond();
    m_elapsed.stop();
}

void CountdownTimer::resume()
{
    if (m_elapsed.running())
        return;
    if (m_pausedInto)
        m_elapsed.resumeInto(*m_pausedInto);
    else
        m_elapsed.start(0);
    m_pausedInto.reset();
}

CountdownTimer::Tick CountdownTimer::tick()
{
    const std::int64_t steps = m_elapsed.takeElapsed();
    if (steps == 0)
        return {};
    if (m_remaining < 0) {
        m_elapsed.stop();
        return {std::nullopt, true};
    }
    // Each second that passed is one tick: show, then lower. Seconds that
    // passed after the count showed 0 stop it.
    const std::int64_t shown = std::int64_t{m_remaining} - (steps - 1);
    if (shown < 0) {
        m_remaining = -1;
        m_elapsed.stop();
        return {TimeText::span(0), true};
    }
    m_remaining = static_cast<std::int32_t>(shown - 1);
    return {TimeText::span(shown), false};
}

std::array<int, 3> CountdownTimer::colour(double r1, double r2, double r3)
{
    const auto part = [](double r) {
        return static_cast<int>(std::clamp(roundHalfEven(r * 255), 0.0, 255.0));
    };
    return {part(r1), part(r2), part(r3)};
}
