// The registry as lantoshut-reg opens it: there is always a store, and a
// key this user may not change fails on the write itself.

#include "platform/ToolStore.h"
#include "platform/windows/WinCodePage.h"
#include "platform/windows/WinRegistry.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

const QString kProgramKey = QStringLiteral("Software\\LantoShut");

class WinToolStore final : public ToolStore {
public:
    WinToolStore() : m_registry(m_codePage)
    {
        WinRegistry::recoverCutOffBatches();
        adoptMachineSettings();
    }

    Registry& registry() override { return m_registry; }
    bool isReadOnly() const override { return false; }

    QList<KeyInfo> keys(bool allHives, Registry::Hive hive, const QString& root) override
    {
        QList<KeyInfo> result;
        if (allHives) {
            // The user's key of the program is the one named below the
            // machine's hive: listed once, under that name.
            addTree(Registry::LocalMachine, kProgramKey, &result);
        } else {
            // A bare hive stands for the program's keys in it, not the
            // whole hive.
            const QString path = root.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(u'\\');
            addTree(hive, path.isEmpty() ? kProgramKey : path, &result);
        }
        return result;
    }

    QList<ValueInfo> values(Registry::Handle key) override
    {
        QList<WinRegistry::ValueInfo> found;
        m_registry.values(key, &found);
        QList<ValueInfo> result;
        for (const WinRegistry::ValueInfo& v : found)
            result.append({v.name, v.type, v.data});
        return result;
    }

    QString describe(long code) const override
    {
        switch (code) {
        case Registry::AccessDenied:
            return QStringLiteral("拒绝访问,当前用户不能修改该键");
        case Registry::BadPathname:
        case Registry::NameTooLong:
        case Registry::KeyTooDeep:
            return {};
        default:
            return code > 0 ? QStringLiteral("%1 (code %2)").arg(windowsErrorText(code)).arg(code)
                            : QString();
        }
    }

private:
    // The key and everything below it, depth first, siblings in the order
    // of their case-folded names; a key that cannot be opened is left out.
    void addTree(Registry::Hive hive, const QString& path, QList<KeyInfo>* out)
    {
        Registry::Handle key = 0;
        if (m_registry.openKey(hive, path, &key) != Registry::Success)
            return;
        QStringList children;
        m_registry.subKeys(key, &children);
        m_registry.closeKey(key);
        out->append({hive, path});
        std::sort(children.begin(), children.end(), [](const QString& a, const QString& b) {
            return a.toCaseFolded() < b.toCaseFolded();
        });
        for (const QString& child : children)
            addTree(hive, path + QLatin1Char('\\') + child, out);
    }

    WinCodePage m_codePage;
    WinRegistry m_registry;
};

} // namespace

QString ToolStore::location()
{
    return QStringLiteral("注册表: HKLM\\Software\\LantoShut 和 HKCU\\Software\\LantoShut");
}

std::unique_ptr<ToolStore> ToolStore::open(bool, bool, QString*)
{
    return std::make_unique<WinToolStore>();
}

QStringList toolArguments(int, char*[])
{
    // The UTF-16 command line: argv holds the system's ANSI code page,
    // which cannot carry Chinese text on most editions of Windows.
    QStringList args;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; list && i < count; ++i)
        args.append(QString::fromWCharArray(list[i]));
    LocalFree(list);
    return args;
}

bool standardOutputIsTerminal()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_CHAR &&
           GetConsoleMode(out, &mode);
}

void setBinaryStandardOutput()
{
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}
