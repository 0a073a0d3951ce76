#include "platform/windows/WinCodePage.h"

#include <algorithm>
#include <windows.h>

namespace {

constexpr UINT kCodePage = 936;

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
}

// The character of 1 or 2 bytes, or 0 when they are not one character of
// the code page. Without MB_ERR_INVALID_CHARS Windows would swallow a bad
// trail byte, or turn bytes it does not know into a private-use guess.
wchar_t decodeOne(const char* bytes, int length)
{
    wchar_t out[2] = {};
    const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, length, out, 2);
    return n == 1 ? out[0] : 0;
}

} // namespace

QByteArray WinCodePage::fromUnicode(const QString& text) const
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray result;
    result.reserve(text.size() * 2);
    const auto* units = reinterpret_cast<const wchar_t*>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            result.append(static_cast<char>(c.unicode()));
            continue;
        }
        // A surrogate pair is one character and, lacking in the code page,
        // one '?'; a lone surrogate is not a character at all.
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
                ++i;
            result.append('?');
            continue;
        }
        char out[4];
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, units + i, 1, out,
                                          sizeof out, "?", &usedDefault);
        if (n <= 0 || usedDefault)
            result.append('?');
        else
            result.append(out, n);
    }
    return result;
}

QString WinCodePage::toUnicode(const QByteArray& bytes) const
{
    // Most stored values ("1", times of day) are ASCII, and the period
    // checker reads them 20 times a second.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QString result;
    result.reserve(bytes.size());
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const auto lead = static_cast<unsigned char>(data[i]);
        if (lead < 0x80) {
            result.append(QLatin1Char(data[i]));
            ++i;
            continue;
        }
        if (i + 1 < size && IsDBCSLeadByteEx(kCodePage, lead)) {
            if (const wchar_t c = decodeOne(data + i, 2)) {
                result.append(QChar(static_cast<char16_t>(c)));
                i += 2;
                continue;
            }
        } else if (const wchar_t c = decodeOne(data + i, 1)) {
            result.append(QChar(static_cast<char16_t>(c)));
            ++i;
            continue;
        }
        // Not a character of the code page: '?' and on with the next byte,
        // which may well start a character of its own.
        result.append(QLatin1Char('?'));
        ++i;
    }
    return result;
}
