// How fast the lunar calendar converts, and what the main window's lunar
// labels cost per second.

#include "lunar/NongLi.h"

#include <benchmark/benchmark.h>

#ifdef BENCH_MAIN_WINDOW
#include "FakePlatform.h"
#include "RecordingTray.h"
#include "app/FrmMain.h"
#include "settings/ModReg.h"

#include <QApplication>
#endif

#include <QCoreApplication>

#include <cstdint>

namespace {

// Runs `convert` on every day of the table, 1900-01-31 to 2101-01-28; one
// item is one day.
template <class Convert> void everyDay(benchmark::State& state, Convert convert)
{
    const QDate first = NongLi::FirstDay();
    const QDate last = NongLi::LastDay();
    std::int64_t days = 0;
    for (auto _ : state) {
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            convert(d);
            ++days;
        }
    }
    state.SetItemsProcessed(days);
}

void GetLunarDateWholeRange(benchmark::State& state)
{
    everyDay(state, [](const QDate& d) { benchmark::DoNotOptimize(NongLi::GetLunarDate(d, 0)); });
}
BENCHMARK(GetLunarDateWholeRange)->Unit(benchmark::kMillisecond);

// What lantoshut-lunar computes for one line.
void ToolLineWholeRange(benchmark::State& state)
{
    everyDay(state, [](const QDate& d) {
        benchmark::DoNotOptimize(NongLi::GetLunarDate(d, 0));
        benchmark::DoNotOptimize(NongLi::GetLunarDate(d, 3));
        benchmark::DoNotOptimize(NongLi::GetSolarFestival(d));
    });
}
BENCHMARK(ToolLineWholeRange)->Unit(benchmark::kMillisecond);

#ifdef BENCH_MAIN_WINDOW
// One TmrJieri tick of the real main window: three texts computed, two
// labels and a tool tip set. The date changes on every tick, so the labels
// really change too (a label given its own text again does nothing).
void TmrJieriTick(benchmark::State& state)
{
    FakePlatform fake;
    ModReg reg(fake.registry, fake.codePage);
    RecordingTray tray;
    FrmMain window(fake.platform(), reg, tray);
    window.show();
    const QDateTime days[2] = {QDateTime(QDate(2010, 2, 14), QTime(12, 0)),
                               QDateTime(QDate(2010, 2, 15), QTime(12, 0))};
    int tick = 0;
    for (auto _ : state) {
        fake.clock.setNow(days[tick++ & 1]);
        window.tickJieri();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(TmrJieriTick)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef BENCH_MAIN_WINDOW
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
