#pragma once

#include <QString>
#include <QStringList>

// Key paths as every registry back end takes them apart and checks them.

// Splits a key path into its names; empty names (doubled or outer
// backslashes) are dropped. Returns an empty list for a path of nothing but
// backslashes.
QStringList registryPathSegments(const QString& path);

// 0 when a key path of these names is within the registry's limits;
// otherwise BadPathname, KeyTooDeep or NameTooLong.
long registryPathLimit(const QStringList& segments);
