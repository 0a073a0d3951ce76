#include "MemoryRegistry.h"

#include <cstring>
#include <utility>

QString MemoryRegistry::keyOf(Hive hive, const QString& path)
{
    return QString::number(hive) + QLatin1Char(':') +
           path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\')).toCaseFolded();
}

long MemoryRegistry::openKey(Hive hive, const QString& path, Handle* key)
{
    calls << QStringLiteral("open ") + path;
    *key = 0;
    const QString k = keyOf(hive, path);
    if (!m_keys.contains(k))
        return FileNotFound;
    *key = m_next++;
    m_handles.insert(*key, k);
    return Success;
}

long MemoryRegistry::createKey(Hive hive, const QString& path, Handle* key)
{
    calls << QStringLiteral("create ") + path;
    *key = 0;
    const QString k = keyOf(hive, path);
    if (!m_keys.contains(k)) {
        if (m_refuseWrites)
            return AccessDenied;
        const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i <= parts.size(); ++i) {
            const QString prefix = keyOf(hive, parts.mid(0, i).join(QLatin1Char('\\')));
            if (!m_keys.contains(prefix))
                m_keys.insert(prefix, {});
        }
    }
    *key = m_next++;
    m_handles.insert(*key, k);
    return Success;
}

long MemoryRegistry::queryValue(Handle key, const QString& name, std::uint32_t* type, char* data,
                                std::uint32_t* size)
{
    calls << QStringLiteral("query ") + name;
    const auto h = m_handles.constFind(key);
    if (h == m_handles.constEnd())
        return InvalidHandle;
    const auto& values = m_keys[h.value()];
    const auto v = values.constFind(name.toCaseFolded());
    if (v == values.constEnd())
        return FileNotFound;
    if (type)
        *type = v->type;
    if (!size)
        return Success;
    const auto capacity = *size;
    *size = static_cast<std::uint32_t>(v->data.size());
    if (!data)
        return Success;
    if (capacity < *size)
        return MoreData;
    if (*size > 0)
        std::memcpy(data, v->data.constData(), *size);
    return Success;
}

long MemoryRegistry::setValue(Handle key, const QString& name, std::uint32_t type,
                              const QByteArray& data)
{
    calls << QStringLiteral("set ") + name;
    const auto h = m_handles.constFind(key);
    if (h == m_handles.constEnd())
        return InvalidHandle;
    if (refusing())
        return m_refuseCode;
    m_keys[h.value()].insert(name.toCaseFolded(), {type, data});
    return Success;
}

long MemoryRegistry::deleteValue(Handle key, const QString& name)
{
    calls << QStringLiteral("delete ") + name;
    const auto h = m_handles.constFind(key);
    if (h == m_handles.constEnd())
        return InvalidHandle;
    if (refusing())
        return m_refuseCode;
    return m_keys[h.value()].remove(name.toCaseFolded()) ? Success : FileNotFound;
}

long MemoryRegistry::closeKey(Handle key)
{
    calls << QStringLiteral("close");
    return m_handles.remove(key) ? Success : InvalidHandle;
}

bool MemoryRegistry::hasKey(Hive hive, const QString& path) const
{
    return m_keys.contains(keyOf(hive, path));
}

bool MemoryRegistry::hasValue(Hive hive, const QString& path, const QString& name) const
{
    const auto k = m_keys.constFind(keyOf(hive, path));
    return k != m_keys.constEnd() && k->contains(name.toCaseFolded());
}

QByteArray MemoryRegistry::rawValue(Hive hive, const QString& path, const QString& name) const
{
    const auto k = m_keys.constFind(keyOf(hive, path));
    if (k == m_keys.constEnd())
        return {};
    return k->value(name.toCaseFolded()).data;
}

void MemoryRegistry::putRaw(Hive hive, const QString& path, const QString& name,
                            const QByteArray& data, std::uint32_t type)
{
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i <= parts.size(); ++i) {
        const QString prefix = keyOf(hive, parts.mid(0, i).join(QLatin1Char('\\')));
        if (!m_keys.contains(prefix))
            m_keys.insert(prefix, {});
    }
    m_keys[keyOf(hive, path)].insert(name.toCaseFolded(), {type, data});
}

bool MemoryRegistry::refusing()
{
    if (m_refuseWrites)
        return true;
    if (m_writesLeft == 0)
        return true;
    if (m_writesLeft > 0)
        --m_writesLeft;
    return false;
}

long MemoryRegistry::beginBatch()
{
    calls << QStringLiteral("begin");
    if (m_inBatch)
        return Busy;
    // A store that may not be written refuses to begin, as the file does.
    if (m_refuseWrites)
        return m_refuseCode;
    m_inBatch = true;
    ++m_batchesBegun;
    m_snapshot = m_keys;
    return Success;
}

long MemoryRegistry::commitBatch()
{
    calls << QStringLiteral("commit");
    if (!m_inBatch)
        return InvalidParameter;
    m_inBatch = false;
    const long failure = std::exchange(m_commitFailure, Success);
    if (failure != Success)
        m_keys = m_snapshot;
    m_snapshot.clear();
    return failure;
}

void MemoryRegistry::rollbackBatch()
{
    calls << QStringLiteral("rollback");
    if (!m_inBatch)
        return;
    m_inBatch = false;
    m_keys = m_snapshot;
    m_snapshot.clear();
}
