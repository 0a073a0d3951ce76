#include "platform/windows/WinShell.h"

#include "platform/windows/Win32.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <shellapi.h>
#include <vector>

namespace {

const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

} // namespace

bool WinShell::open(const QString& pathOrUrl)
{
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl)
                                                  : QUrl::fromUserInput(pathOrUrl);
    if (!url.isValid())
        return false;
    const QString target =
        url.isLocalFile()
            ? QDir::toNativeSeparators(QFileInfo(url.toLocalFile()).absoluteFilePath())
            : url.toString(QUrl::FullyEncoded);
    const auto instance = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide(target), nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are the error codes of this old call.
    return instance > 32;
}

QString WinShell::quoted(const QString& argument)
{
    // The C runtime splits at blanks and tabs outside quotes; inside, a
    // quote is escaped by a backslash, and backslashes are literal except
    // in a run that ends at a quote, where each pair stands for one.
    const bool plain =
        !argument.isEmpty() && std::none_of(argument.begin(), argument.end(), [](QChar c) {
            return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'"';
        });
    if (plain)
        return argument;
    QString out = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"')
            out += QString(backslashes * 2 + 1, u'\\');
        else
            out += QString(backslashes, u'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote must not be escaped by a backslash before it.
    out += QString(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

QString WinShell::commandLine(const QString& program, const QStringList& arguments)
{
    // The program's own name is read up to the closing quote with no
    // escapes at all; a path cannot hold a quote.
    QString line = u'"' + QDir::toNativeSeparators(program) + u'"';
    for (const QString& argument : arguments)
        line += u' ' + quoted(argument);
    return line;
}

int WinShell::showCommand(WindowStyle style)
{
    switch (style) {
    case WindowStyle::Hidden:
        return SW_HIDE;
    case WindowStyle::Normal:
        return SW_SHOWNORMAL;
    case WindowStyle::MinimizedFocus:
        return SW_SHOWMINIMIZED;
    case WindowStyle::Maximized:
        return SW_SHOWMAXIMIZED;
    case WindowStyle::NormalNoFocus:
        return SW_SHOWNOACTIVATE;
    }
    return SW_SHOWNORMAL;
}

bool WinShell::start(const QString& program, const QStringList& arguments,
                     const QString& workingDirectory, WindowStyle style)
{
    const QFileInfo info(program);
    if (!info.isFile())
        return false;
    const QString path = QDir::toNativeSeparators(info.absoluteFilePath());
    const QString line = commandLine(path, arguments);
    // CreateProcessW may write into the command line, so it gets a copy.
    std::vector<wchar_t> writable(line.utf16(), line.utf16() + line.size() + 1);
    const QString folder = QDir::toNativeSeparators(workingDirectory);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand(style));
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(wide(path), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.isEmpty() ? nullptr : wide(folder), &startup, &process))
        return false;
    // Not waiting for it: the program runs on by itself.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
