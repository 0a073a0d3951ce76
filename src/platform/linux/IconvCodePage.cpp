#include "platform/linux/IconvCodePage.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

// iconv descriptors carry shift state, so each conversion gets its own; the
// texts are short and this keeps the class free of shared mutable state.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts one unit of the input; returns false on an invalid or
    // incomplete sequence, leaving the input where it was.
    bool step(char** in, size_t* inLeft, QByteArray& out)
    {
        char buffer[16];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(m_cd, in, inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        return result != static_cast<size_t>(-1) || errno == E2BIG;
    }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray IconvCodePage::fromUnicode(const QString& text) const
{
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    QByteArray result;
    Converter cv("CP936", "UTF-32LE");
    if (!cv.valid())
        return text.toLatin1();
    // One code point at a time, so that a character the code page lacks
    // becomes a single '?' and the rest still converts.
    for (const char32_t cp : text.toUcs4()) {
        char unit[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                        static_cast<char>((cp >> 16) & 0xFF), static_cast<char>(cp >> 24)};
        char* in = unit;
        size_t inLeft = sizeof unit;
        QByteArray piece;
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            result.append('?');
            continue;
        }
        if (!cv.step(&in, &inLeft, piece) || inLeft != 0 || piece.isEmpty())
            result.append('?');
        else
            result.append(piece);
    }
    return result;
}

QString IconvCodePage::toUnicode(const QByteArray& bytes) const
{
    // Code page 936 keeps ASCII as it is; most stored values ("1", times of
    // day) are ASCII, and the period checker reads them 20 times a second.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(bytes);
    Converter cv("UTF-32LE", "CP936");
    if (!cv.valid())
        return QString::fromLatin1(bytes);
    QByteArray utf32;
    QByteArray copy = bytes;
    char* in = copy.data();
    size_t inLeft = static_cast<size_t>(copy.size());
    while (inLeft > 0) {
        if (!cv.step(&in, &inLeft, utf32)) {
            // Not a character of the code page: show '?' and go on with the
            // next byte, as Windows does for text it cannot read.
            const char32_t q = U'?';
            utf32.append(reinterpret_cast<const char*>(&q), 4);
            ++in;
            --inLeft;
        }
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(utf32.constData()),
                             utf32.size() / 4);
}
