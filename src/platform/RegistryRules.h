#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// What every registry back end does alike: taking key paths apart and
// checking them, and answering a value query.

// Splits a key path into its names; empty names (doubled or outer
// backslashes) are dropped. Returns an empty list for a path of nothing but
// backslashes.
QStringList registryPathSegments(const QString& path);

// 0 when a key path of these names is within the registry's limits;
// otherwise BadPathname, KeyTooDeep or NameTooLong.
long registryPathLimit(const QStringList& segments);

// Hands a value that was found to the caller of Registry::queryValue:
// its type, its size, and its bytes when the buffer holds them (234 and the
// size needed when it does not).
long answerQuery(const QByteArray& stored, std::uint32_t storedType, std::uint32_t* type,
                 char* data, std::uint32_t* size);
