#include "platform/RegistryPath.h"

#include "platform/Registry.h"

QStringList registryPathSegments(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

long registryPathLimit(const QStringList& segments)
{
    if (segments.isEmpty())
        return Registry::BadPathname;
    if (segments.size() > Registry::MaxKeyDepth)
        return Registry::KeyTooDeep;
    for (const QString& name : segments) {
        if (name.size() > Registry::MaxKeyNameLength)
            return Registry::NameTooLong;
    }
    return Registry::Success;
}
