#pragma once

// A SQLite store in a temporary folder as a first start leaves it: the
// section keys and the defaults. Shared by the store benchmarks.

#include "platform/linux/IconvCodePage.h"
#include "platform/linux/SqliteRegistry.h"
#include "settings/ModReg.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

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
