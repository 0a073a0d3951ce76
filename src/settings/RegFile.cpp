#include "settings/RegFile.h"

#include "settings/InputEcho.h"

namespace RegFile {

namespace {

const QString kLocalMachine = QStringLiteral("HKEY_LOCAL_MACHINE");
const QString kCurrentUser = QStringLiteral("HKEY_CURRENT_USER");

} // namespace

bool hiveFromName(const QString& name, Registry::Hive* hive)
{
    if (name.compare(kLocalMachine, Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("HKLM"), Qt::CaseInsensitive) == 0) {
        *hive = Registry::LocalMachine;
        return true;
    }
    if (name.compare(kCurrentUser, Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("HKCU"), Qt::CaseInsensitive) == 0) {
        *hive = Registry::CurrentUser;
        return true;
    }
    return false;
}

QString hiveName(Registry::Hive hive)
{
    return hive == Registry::CurrentUser ? kCurrentUser : kLocalMachine;
}

bool splitKeyName(const QString& keyName, Registry::Hive* hive, QString* path)
{
    const qsizetype slash = keyName.indexOf(QLatin1Char('\\'));
    if (!hiveFromName(slash < 0 ? keyName : keyName.left(slash), hive))
        return false;
    *path = slash < 0 ? QString() : keyName.mid(slash + 1);
    return true;
}

QString typeName(std::uint32_t type)
{
    switch (type) {
    case Registry::None:
        return QStringLiteral("REG_NONE");
    case Registry::Sz:
        return QStringLiteral("REG_SZ");
    case Registry::ExpandSz:
        return QStringLiteral("REG_EXPAND_SZ");
    case Registry::Binary:
        return QStringLiteral("REG_BINARY");
    case Registry::Dword:
        return QStringLiteral("REG_DWORD");
    case Registry::MultiSz:
        return QStringLiteral("REG_MULTI_SZ");
    default:
        return QStringLiteral("REG_TYPE_") + QString::number(type);
    }
}

QString nameFault(QStringView name, const QString& what)
{
    if (name.contains(QChar::Null))
        return what + QLatin1Char(' ') + InputEcho::quoted(name) +
               QStringLiteral(" 含有 NUL 字符,名称会在此截断");
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        return what + QLatin1Char(' ') + InputEcho::quoted(name) +
               QStringLiteral(" 含有换行,.reg 文件无法保存");
    return {};
}
long apply(Registry& registry, const QList<Operation>& operations, int* failedLine)
{
    *failedLine = 0;
    if (const long begun = registry.beginBatch(); begun != Registry::Success)
        return begun;
    for (const Operation& op : operations) {
        Registry::Handle key = 0;
        long rc = registry.createKey(op.hive, op.keyPath, &key);
        if (rc == Registry::Success) {
            if (op.kind == Operation::Kind::SetValue)
                rc = registry.setValue(key, op.name, op.type, op.data);
            else if (op.kind == Operation::Kind::DeleteValue)
                rc = registry.deleteValue(key, op.name);
            // Deleting what is not there leaves the store as the file wants it.
            if (op.kind == Operation::Kind::DeleteValue && rc == Registry::FileNotFound)
                rc = Registry::Success;
            registry.closeKey(key);
        }
        if (rc != Registry::Success) {
            registry.rollbackBatch();
            *failedLine = op.line;
            return rc;
        }
    }
    return registry.commitBatch();
}

} // namespace RegFile
