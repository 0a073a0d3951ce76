// How long one RegReadString takes on the SQLite store. The period checker
// reads twelve values every 50 ms, 240 reads a second, so a read has to stay
// in the order of microseconds for the idle app to stay idle.
#include "FirstRunStore.h"
#include "settings/KeyLayout.h"

#include <benchmark/benchmark.h>

namespace {

FirstRunStore& store()
{
    static FirstRunStore s;
    return s;
}

void readValue(benchmark::State& state, const QString& key, const QString& name)
{
    ModReg& reg = *store().reg;
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.RegReadString(Registry::LocalMachine, key, name));
}

// "1": the common case of a tick box.
void BM_RegReadString_Flag(benchmark::State& state)
{
    readValue(state, Key::Main, QStringLiteral("IsPromt"));
}

// 15 Chinese characters: the longest default, through the code page.
void BM_RegReadString_Chinese(benchmark::State& state)
{
    readValue(state, Key::Promt, QStringLiteral("Prompt"));
}

// What the period checker mostly meets: a value of an existing key that was
// never saved.
void BM_RegReadString_MissingValue(benchmark::State& state)
{
    readValue(state, Key::Part, QStringLiteral("check1"));
}

} // namespace

BENCHMARK(BM_RegReadString_Flag)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegReadString_Chinese)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegReadString_MissingValue)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
