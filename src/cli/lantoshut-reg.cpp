// lantoshut-reg: reads and changes the settings store from a shell, and moves
// settings in and out as .reg files. It shares the store with a running
// lantoshut and never repairs a damaged store: only the app moves a bad file
// aside. Commands that only read never write to the store.

#include "platform/CodePage.h"
#include "platform/NativePlatform.h"
#include "platform/RegistryRules.h"
#include "platform/ToolStore.h"
#include "settings/InputEcho.h"
#include "settings/ModReg.h"
#include "settings/RegFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

enum Exit { Done = 0, BadInput = 1, Missing = 2 };

// A settings file is a few kilobytes; this only keeps a wrong file name
// (a disk image, /dev/zero) from eating the memory.
constexpr qint64 kMaxRegFileBytes = 64 * 1024 * 1024;

const char kUsageStart[] = "用法: lantoshut-reg 命令 [参数]\n"
                           "\n"
                           "读取和修改岚拓关机助手的设置存储\n";

const char kUsage[] =
    "命令:\n"
    "  query 根键 键 值名 [--bytes]   按岚拓关机助手的读法显示一个值;加 --bytes 时\n"
    "                                 显示它的类型和存储的字节(十六进制)\n"
    "  set 根键 键 值名 文本          按岚拓关机助手的存法存入文本;键必须已存在\n"
    "  create 根键 键                 创建键和缺少的上级键\n"
    "  delete 根键 键 值名            删除一个值\n"
    "  export [键] > FILE.reg         把键和它的子键(不写键时为全部设置)写成\n"
    "                                 .reg 文件\n"
    "  import FILE.reg                导入 .reg 文件(UTF-16LE 或 UTF-8);文件有任何\n"
    "                                 错误时什么也不改\n"
    "\n"
    "根键为 HKLM 或 HKCU(也可写 HKEY_LOCAL_MACHINE、HKEY_CURRENT_USER)。键是根键\n"
    "下的路径,如 Software\\LantoShut\\Main;导出时以根键开头: HKLM\\Software\\LantoShut。\n"
    "值名为空时指默认值。\n"
    "\n"
    "退出状态: 0 成功;2 键或值不存在;1 其他错误。\n";

// One line on stderr, whatever the user's arguments held: a control
// character in a name or a file name is shown as an escape, never sent to
// the terminal.
void say(const QString& message)
{
    const QByteArray line =
        QByteArrayLiteral("lantoshut-reg: ") + InputEcho::escaped(message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

int fail(const QString& message)
{
    say(message);
    return BadInput;
}

int missing(const QString& message)
{
    say(message);
    return Missing;
}

bool writeOut(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stdout) == 0;
}

// What a result code means; the store, once open, may know more.
QString describeCode(long code, const ToolStore* store = nullptr)
{
    if (store) {
        if (QString own = store->describe(code); !own.isEmpty())
            return own;
    }
    switch (code) {
    case Registry::AccessDenied:
        return QStringLiteral("设置存储是只读的");
    case Registry::Busy:
        return QStringLiteral("设置存储正忙,请再试一次");
    case Registry::DiskFull:
        return QStringLiteral("磁盘已满");
    case Registry::IoFailed:
        return QStringLiteral("读写设置存储时出错");
    case Registry::BadDb:
        return QStringLiteral("设置存储已损坏");
    case Registry::BadPathname:
        return QStringLiteral("键路径中没有键名");
    case Registry::NameTooLong:
        return QStringLiteral("键名超过 %1 个字符,或值名超过 %2 个字符")
            .arg(Registry::MaxKeyNameLength)
            .arg(Registry::MaxValueNameLength);
    case Registry::KeyTooDeep:
        return QStringLiteral("键路径超过 %1 层").arg(Registry::MaxKeyDepth);
    case ModReg::EmptyKeyPath:
        return QStringLiteral("键路径为空");
    default:
        return QStringLiteral("设置存储返回代码 %1").arg(code);
    }
}

// "" when the key path and value name are within the registry's limits.
QString limitProblem(const QString& keyPath, const QString* valueName)
{
    const QStringList names = registryPathSegments(keyPath);
    switch (registryPathLimit(names)) {
    case Registry::Success:
        break;
    case Registry::NameTooLong:
        for (const QString& name : names) {
            if (name.size() > Registry::MaxKeyNameLength)
                return QStringLiteral("键名 \"%1…\" 长 %2 个字符,最多允许 %3 个")
                    .arg(name.left(20))
                    .arg(name.size())
                    .arg(Registry::MaxKeyNameLength);
        }
        break;
    case Registry::KeyTooDeep:
        return QStringLiteral("键路径有 %1 层,最多允许 %2 层")
            .arg(names.size())
            .arg(Registry::MaxKeyDepth);
    default:
        return describeCode(Registry::BadPathname);
    }
    if (valueName && valueName->size() > Registry::MaxValueNameLength)
        return QStringLiteral("值名长 %1 个字符,最多允许 %2 个")
            .arg(valueName->size())
            .arg(Registry::MaxValueNameLength);
    return {};
}

QString keyText(Registry::Hive hive, const QString& path)
{
    return RegFile::hiveName(hive) + QLatin1Char('\\') + InputEcho::shortened(path);
}

class Tool {
public:
    explicit Tool(QStringList args) : m_args(std::move(args)) {}

    int run()
    {
        if (m_args.isEmpty())
            return fail(QStringLiteral("没有给出命令;用法见 lantoshut-reg --help"));
        const QString command = m_args.takeFirst();
        if (command == u"--help" || command == u"-h" || command == u"help") {
            writeOut(kUsageStart + ('(' + ToolStore::location().toUtf8() + ")。\n\n") + kUsage);
            return Done;
        }
        if (command == u"query")
            return query();
        if (command == u"set")
            return set();
        if (command == u"create")
            return create();
        if (command == u"delete")
            return remove();
        if (command == u"export")
            return exportKeys();
        if (command == u"import")
            return importFile();
        return fail(QStringLiteral("未知命令 %1;用法见 lantoshut-reg --help")
                        .arg(InputEcho::quoted(command)));
    }

private:
    int query()
    {
        const bool bytes = m_args.removeAll(QStringLiteral("--bytes")) > 0;
        if (const int rc = hiveAndKey(3, "query 的参数为: 根键 键 值名 [--bytes]"); rc != Done)
            return rc;
        const QString& name = m_args[2];
        Registry::Handle key = 0;
        if (const int rc = openExistingKey(&key, false); rc != Done)
            return rc;
        std::uint32_t type = 0;
        QByteArray data;
        long rc = Registry::MoreData;
        // The app may rewrite the value between our two reads; a grown value
        // just means reading again.
        for (int attempt = 0; attempt < 5 && rc == Registry::MoreData; ++attempt) {
            std::uint32_t size = 0;
            rc = registry().queryValue(key, name, &type, nullptr, &size);
            if (rc != Registry::Success)
                break;
            data.resize(static_cast<qsizetype>(size));
            rc = registry().queryValue(key, name, &type, data.data(), &size);
            data.resize(static_cast<qsizetype>(size));
        }
        registry().closeKey(key);
        if (rc == Registry::FileNotFound)
            return missing(QStringLiteral("%2 中没有值 %1")
                               .arg(InputEcho::quoted(name), keyText(m_hive, m_key)));
        if (rc != Registry::Success)
            return fail(QStringLiteral("无法读取该值: ") + describeCode(rc, m_store.get()));

        if (bytes) {
            QByteArray line = RegFile::typeName(type).toUtf8();
            if (!data.isEmpty())
                line += ' ' + data.toHex(' ').toUpper();
            return writeOut(line + '\n') ? Done : fail(QStringLiteral("无法写出结果"));
        }
        ModReg reg(registry(), *m_codePage);
        QString text = reg.RegReadString(m_hive, m_key, name);
        // A script gets the text exactly; a person at a terminal sees what
        // it holds instead of having the terminal act on it.
        if (standardOutputIsTerminal())
            text = InputEcho::escaped(text);
        return writeOut(text.toUtf8() + '\n') ? Done : fail(QStringLiteral("无法写出结果"));
    }

    int set()
    {
        if (const int rc = hiveAndKey(4, "set 的参数为: 根键 键 值名 文本"); rc != Done)
            return rc;
        if (const int rc = storableNames(&m_args[2], QStringLiteral("无法存入该值: ")); rc != Done)
            return rc;
        // Like the app, a write never brings a key into being, not even the
        // store file that would hold it.
        if (const int rc = openStore(true, false); rc != Done)
            return rc;
        ModReg reg(registry(), *m_codePage);
        if (reg.RegWriteString(m_hive, m_key, m_args[2], m_args[3]))
            return Done;
        const long code = reg.RegLastWriteError();
        if (code == Registry::FileNotFound)
            return missing(QStringLiteral("没有键 ") + keyText(m_hive, m_key));
        return fail(QStringLiteral("无法存入该值: ") + describeCode(code, m_store.get()));
    }

    int create()
    {
        if (const int rc = hiveAndKey(2, "create 的参数为: 根键 键"); rc != Done)
            return rc;
        if (const int rc = storableNames(nullptr, QStringLiteral("无法创建该键: ")); rc != Done)
            return rc;
        if (const int rc = openStore(true, true); rc != Done)
            return rc;
        ModReg reg(registry(), *m_codePage);
        if (reg.RegCreateKeyPath(m_hive, m_key))
            return Done;
        return fail(QStringLiteral("无法创建该键: ") +
                    describeCode(reg.RegLastError(), m_store.get()));
    }

    // Unlike the app's delete, which creates the key path first, this one
    // changes nothing when the key is not there.
    int remove()
    {
        if (const int rc = hiveAndKey(3, "delete 的参数为: 根键 键 值名"); rc != Done)
            return rc;
        const QString& name = m_args[2];
        Registry::Handle key = 0;
        if (const int rc = openExistingKey(&key, true); rc != Done)
            return rc;
        const long rc = registry().deleteValue(key, name);
        registry().closeKey(key);
        if (rc == Registry::Success)
            return Done;
        if (rc == Registry::FileNotFound)
            return missing(QStringLiteral("%2 中没有值 %1")
                               .arg(InputEcho::quoted(name), keyText(m_hive, m_key)));
        return fail(QStringLiteral("无法删除该值: ") + describeCode(rc, m_store.get()));
    }

    int exportKeys()
    {
        if (m_args.size() > 1)
            return fail(QStringLiteral("export 最多只能给一个键"));
        // The file is UTF-16 with the names as stored; on a terminal it would
        // be unreadable at best and send escape sequences at worst.
        if (standardOutputIsTerminal())
            return fail(QStringLiteral("export 写出的是 .reg 文件,不是给终端看的文字;"
                                       "请写入文件: lantoshut-reg export [键] > FILE.reg"));
        bool allHives = m_args.isEmpty();
        QStringList root;
        if (!allHives) {
            if (!RegFile::splitKeyName(m_args[0], &m_hive, &m_key))
                return fail(QStringLiteral("%1 中的根键未知;键请以 HKLM\\ 或 "
                                           "HKCU\\ 开头")
                                .arg(InputEcho::quoted(m_args[0])));
            root = folded(m_key);
        }
        if (const int rc = openStore(false, false); rc != Done)
            return rc;

        if (!root.isEmpty()) {
            Registry::Handle key = 0;
            if (const int rc = openKey(&key); rc != Done)
                return rc;
            registry().closeKey(key);
        }
        const QList<RegFile::Key> keys = collect(allHives);

        QString error;
        const QByteArray file = RegFile::write(keys, &error);
        if (file.isEmpty())
            return fail(QStringLiteral("无法导出: ") + error);
        return writeOut(file) ? Done : fail(QStringLiteral("无法写出结果"));
    }

    int importFile()
    {
        if (m_args.size() != 1)
            return fail(QStringLiteral("import 的参数为: FILE.reg"));
        const QString& fileName = m_args[0];
        QFile file(fileName);
        if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("无法读取 %1: %2")
                            .arg(fileName, QFileInfo(fileName).isDir()
                                               ? QStringLiteral("这是一个文件夹")
                                               : file.errorString()));
        const QByteArray bytes = file.read(kMaxRegFileBytes + 1);
        if (bytes.size() > kMaxRegFileBytes)
            return fail(QStringLiteral("%1 太大,不是设置文件").arg(fileName));

        // The whole file is checked before the store is even opened, so a bad
        // file cannot leave half its values behind.
        const RegFile::ParseResult parsed = RegFile::parse(bytes, *m_codePage);
        if (!parsed.ok())
            return fail(QStringLiteral("%1 第 %2 行: %3")
                            .arg(fileName, QString::number(parsed.errorLine), parsed.error));

        for (const RegFile::Operation& op : parsed.operations) {
            const bool named = op.kind != RegFile::Operation::Kind::CreateKey;
            const QString problem = limitProblem(op.keyPath, named ? &op.name : nullptr);
            if (!problem.isEmpty())
                return fail(
                    QStringLiteral("%1 第 %2 行: %3").arg(fileName).arg(op.line).arg(problem));
        }

        if (const int rc = openStore(true, true); rc != Done)
            return rc;
        if (m_store->isReadOnly())
            return fail(QStringLiteral("未导入任何内容: ") +
                        describeCode(Registry::AccessDenied, m_store.get()));
        int line = 0;
        const long rc = RegFile::apply(registry(), parsed.operations, &line);
        if (rc == Registry::Success)
            return Done;
        if (line > 0)
            return fail(QStringLiteral("未导入任何内容: %1 第 %2 行: %3")
                            .arg(fileName, QString::number(line), describeCode(rc, m_store.get())));
        return fail(QStringLiteral("未导入任何内容: ") + describeCode(rc, m_store.get()));
    }

    static QStringList folded(const QString& path)
    {
        return path.toCaseFolded().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    }

    // The keys to export with their values, parents before children and
    // siblings in name order, the way the registry editor lists them.
    QList<RegFile::Key> collect(bool allHives)
    {
        QList<RegFile::Key> keys;
        for (const ToolStore::KeyInfo& info : m_store->keys(allHives, m_hive, m_key)) {
            RegFile::Key key{info.hive, info.path, {}};
            Registry::Handle handle = 0;
            if (registry().openKey(info.hive, info.path, &handle) == Registry::Success) {
                for (const ToolStore::ValueInfo& v : m_store->values(handle))
                    key.values.append({v.name, v.type, v.data});
                registry().closeKey(handle);
            }
            keys.append(key);
        }
        return keys;
    }

    // Checks the argument count and reads HIVE and KEY, the first two.
    int hiveAndKey(qsizetype count, const char* usage)
    {
        if (m_args.size() != count)
            return fail(QString::fromUtf8(usage));
        if (!RegFile::hiveFromName(m_args[0], &m_hive))
            return fail(QStringLiteral("未知的根键 %1;请用 HKLM 或 HKCU")
                            .arg(InputEcho::quoted(m_args[0])));
        m_key = m_args[1];
        if (m_key.isEmpty())
            return fail(describeCode(ModReg::EmptyKeyPath));
        return Done;
    }

    // Names refused before the store is opened: those that could not come
    // back out of the store unchanged (the way an import refuses them), then
    // those beyond the registry's limits, told after limitPrefix.
    int storableNames(const QString* valueName, const QString& limitPrefix)
    {
        QString fault = RegFile::nameFault(m_key, QStringLiteral("键名"));
        if (fault.isEmpty() && valueName)
            fault = RegFile::nameFault(*valueName, QStringLiteral("值名"));
        if (!fault.isEmpty())
            return fail(QStringLiteral("未做任何修改: ") + fault);
        if (const QString problem = limitProblem(m_key, valueName); !problem.isEmpty())
            return fail(limitPrefix + problem);
        return Done;
    }

    // Opens the store. A command that only reads (mayWrite false) never
    // changes it; one that may not create (mayCreate false) finds no key in
    // a store that is not there yet.
    int openStore(bool mayWrite, bool mayCreate)
    {
        QString error;
        m_store = ToolStore::open(mayWrite, mayCreate, &error);
        return m_store ? Done : fail(error);
    }

    Registry& registry() { return m_store->registry(); }

    int openExistingKey(Registry::Handle* key, bool mayWrite)
    {
        if (const QString problem = limitProblem(m_key, nullptr); !problem.isEmpty())
            return fail(problem);
        if (const int rc = openStore(mayWrite, false); rc != Done)
            return rc;
        return openKey(key);
    }

    int openKey(Registry::Handle* key)
    {
        const long rc = registry().openKey(m_hive, m_key, key);
        if (rc == Registry::Success)
            return Done;
        if (rc == Registry::FileNotFound)
            return missing(QStringLiteral("没有键 ") + keyText(m_hive, m_key));
        return fail(QStringLiteral("无法打开该键: ") + describeCode(rc, m_store.get()));
    }

    QStringList m_args;
    Registry::Hive m_hive = Registry::LocalMachine;
    QString m_key;
    std::unique_ptr<ToolStore> m_store;
    const std::unique_ptr<CodePage> m_codePage = nativeCodePage();
};

} // namespace

int main(int argc, char* argv[])
{
    setBinaryStandardOutput();
    return Tool(toolArguments(argc, argv)).run();
}
