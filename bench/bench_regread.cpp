// How long one RegReadString takes on the SQLite store. The period checker
// reads twelve values every 50 ms, 240 reads a second, so a read has to stay
// in the order of microseconds for the idle app to stay idle.
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/SqliteRegistry.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

// A store as a first start leaves it: the section keys and the defaults.
struct FirstRunStore {
    FirstRunStore()
    {
        SqliteRegistry::OpenResult result{};
        registry = SqliteRegistry::open(dir.filePath(QStringLiteral("registry.sqlite3")), &result);
        if (!registry || result != SqliteRegistry::OpenResult::Ok)
            std::abort();
        reg = std::make_unique<ModReg>(*registry, codePage);
        reg->InitDefaultSettings();
        reg->MarkFirstRunDone();
    }
    QTemporaryDir dir;
    IconvCodePage codePage;
    std::unique_ptr<SqliteRegistry> registry;
    std::unique_ptr<ModReg> reg;
};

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
