// CPU of one tick of the period checker, which runs every 50 ms for as long
// as the app runs: on the SQLite store with the real clock, four forbidden
// windows enabled and none of them now (so it reads all twelve values and
// never shuts anything down), and with nothing enabled (four reads). The
// store does not change between ticks, as while the app idles: the reads
// come from what the store kept, after a read transaction that finds the
// store's data version unchanged and a look at which file is at its path.
#include "FirstRunStore.h"
#include "RecordingPower.h"
#include "period/PeriodShutdown.h"
#include "platform/linux/SystemClock.h"
#include "settings/KeyLayout.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

struct Checker : FirstRunStore {
    explicit Checker(bool enabled)
    {
        const QTime now = clock.timeOfDay();
        for (int n = 1; n <= 4; ++n) {
            // Each an hour or more from now, half an hour long.
            const QTime from = now.addSecs(n * 3600 + 600);
            const auto name = [n](const char* what) {
                return QStringLiteral("%1%2").arg(QLatin1String(what)).arg(n);
            };
            reg->RegWriteString(Registry::LocalMachine, Key::Part, name("Start"),
                                from.toString(QStringLiteral("H:mm:ss")));
            reg->RegWriteString(Registry::LocalMachine, Key::Part, name("End"),
                                from.addSecs(1800).toString(QStringLiteral("H:mm:ss")));
            reg->RegWriteString(Registry::LocalMachine, Key::Part, name("check"),
                                enabled ? QStringLiteral("1") : QStringLiteral("0"));
        }
        checker = std::make_unique<PeriodShutdown>(clock, *reg, power);
    }
    SystemClock clock;
    RecordingPower power;
    std::unique_ptr<PeriodShutdown> checker;
};

void BM_PeriodTick_FourWindowsEnabled(benchmark::State& state)
{
    Checker c(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.checker->tick().enabled);
    if (!c.checker->tick().enabled || !c.power.calls.isEmpty())
        state.SkipWithError("the windows are not read as enabled and outside now");
}

void BM_PeriodTick_NothingEnabled(benchmark::State& state)
{
    Checker c(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.checker->tick().enabled);
}

// The clock part of a tick alone.
void BM_TimeOfDay(benchmark::State& state)
{
    SystemClock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.timeOfDay());
}

} // namespace

BENCHMARK(BM_PeriodTick_FourWindowsEnabled)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeriodTick_NothingEnabled)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimeOfDay)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
