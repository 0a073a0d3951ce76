#include "platform/RegistryRules.h"

#include "platform/Registry.h"

#include <cstring>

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

long answerQuery(const QByteArray& stored, std::uint32_t storedType, std::uint32_t* type,
                 char* data, std::uint32_t* size)
{
    const auto length = static_cast<std::uint32_t>(stored.size());
    if (type)
        *type = storedType;
    if (!size)
        return Registry::Success;
    const std::uint32_t capacity = *size;
    *size = length;
    if (!data)
        return Registry::Success;
    if (capacity < length)
        return Registry::MoreData;
    if (length > 0)
        std::memcpy(data, stored.constData(), length);
    return Registry::Success;
}
