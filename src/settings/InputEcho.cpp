#include "settings/InputEcho.h"

namespace InputEcho {

namespace {

bool needsEscape(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!needsEscape(c)) {
            out += c;
            continue;
        }
        const char16_t u = c.unicode();
        out += u < 0x100 ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString shortened(QStringView text)
{
    if (text.size() <= MaxLength)
        return escaped(text);
    qsizetype cut = MaxLength;
    // Never split a character that takes two UTF-16 units.
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return escaped(text.left(cut)) + QStringLiteral("…");
}

QString quoted(QStringView text)
{
    return QLatin1Char('"') + shortened(text) + QLatin1Char('"');
}

} // namespace InputEcho
