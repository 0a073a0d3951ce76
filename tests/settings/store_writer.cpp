// Helper for the durability test: writes values one at a time into the store
// given on the command line and says "ok N" after each write returns, until
// it is killed.

#include "platform/linux/IconvCodePage.h"
#include "platform/linux/SqliteRegistry.h"
#include "settings/ModReg.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SqliteRegistry::OpenResult result{};
    auto registry = SqliteRegistry::open(QString::fromLocal8Bit(argv[1]), &result);
    if (!registry)
        return 1;
    IconvCodePage codePage;
    ModReg reg(*registry, codePage);
    const QString key = QStringLiteral("Software\\LantoShut\\Durable");
    reg.RegCreateKeyPath(Registry::LocalMachine, key);
    for (int i = 0;; ++i) {
        if (!reg.RegWriteString(Registry::LocalMachine, key, QStringLiteral("v%1").arg(i),
                                QStringLiteral("值%1").arg(i)))
            return 1;
        std::printf("ok %d\n", i);
        std::fflush(stdout);
    }
}
