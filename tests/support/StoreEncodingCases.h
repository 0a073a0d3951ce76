#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The settings store's byte layout, as every registry back end must keep it:
// texts written by the store and the bytes they are stored as, and bytes
// another writer left with the text the store reads from them.
namespace StoreEncoding {

inline QByteArray hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

struct Written {
    const char* name;
    QString text;
    QByteArray stored;
};

inline QList<Written> writtenRows()
{
    return {
        {"Yes is six bytes", QStringLiteral("Yes"), hex("59 65 73 00 00 00")},
        {"1 is two bytes", QStringLiteral("1"), hex("31 00")},
        {"Chinese without terminator", QStringLiteral("定时关机"), hex("b6 a8 ca b1 b9 d8 bb fa")},
        {"mixed ASCII and Chinese", QStringLiteral("a中b"), hex("61 d6 d0 62 00 00")},
        {"empty text is zero bytes", QString(), QByteArray()},
        {"long placeholder", QStringLiteral("点击添加添加程序路径..."),
         hex("b5 e3 bb f7 cc ed bc d3 cc ed bc d3 b3 cc d0 f2 c2 b7 be b6 2e 2e 2e 00 00 00")},
    };
}

struct Foreign {
    const char* name;
    QByteArray stored;
    QString expected;
};

inline QList<Foreign> foreignRows()
{
    return {
        {"Yes with terminator reads Ye", hex("59 65 73 00"), QStringLiteral("Ye")},
        {"size 1 reads empty", hex("31"), QString()},
        {"size 0 reads empty", QByteArray(), QString()},
        {"odd size 5 keeps 2", QByteArray("ABCDE"), QStringLiteral("AB")},
        {"odd size 7 keeps 4", QByteArray("ABCDEFG"), QStringLiteral("ABCD")},
        {"zero byte inside the kept text stays", hex("b6 a8 00"),
         QStringLiteral("定") + QChar(u'\0')},
        {"invalid code page bytes become ?", hex("ff ff 41 42"), QStringLiteral("??")},
    };
}

// The bytes of a value as the back end hands them to the store, read past
// ModReg; "<no key>" or "<no value>" when there is nothing to read.
inline QByteArray storedBytes(Registry& registry, Registry::Hive hive, const QString& key,
                              const QString& name)
{
    Registry::Handle h = 0;
    if (registry.openKey(hive, key, &h) != Registry::Success)
        return "<no key>";
    std::uint32_t size = 0;
    registry.queryValue(h, name, nullptr, nullptr, &size);
    QByteArray data(size, '\0');
    if (registry.queryValue(h, name, nullptr, data.data(), &size) != Registry::Success)
        data = "<no value>";
    registry.closeKey(h);
    return data;
}

// Whether the key is there, asked past ModReg.
inline bool hasKey(Registry& registry, Registry::Hive hive, const QString& key)
{
    Registry::Handle h = 0;
    const bool found = registry.openKey(hive, key, &h) == Registry::Success;
    registry.closeKey(h);
    return found;
}

} // namespace StoreEncoding
