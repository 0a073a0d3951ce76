// Writing a .reg file the way the registry editor writes its own.

#include "settings/InputEcho.h"
#include "settings/RegFile.h"

namespace RegFile {

namespace {

// The registry editor breaks hex data once a line reaches this many
// characters, so our files look like its own.
constexpr qsizetype kHexWrapColumn = 77;

QString escapedName(const QString& name)
{
    QString out;
    out.reserve(name.size() + 2);
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

void appendHexBytes(QString& out, qsizetype prefixLength, const QByteArray& data)
{
    static const char digits[] = "0123456789abcdef";
    qsizetype column = prefixLength;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = static_cast<uchar>(data[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 0xF]);
        if (i + 1 == data.size())
            break;
        out += QLatin1Char(',');
        column += 3;
        if (column >= kHexWrapColumn) {
            out += QStringLiteral("\\\r\n  ");
            column = 2;
        }
    }
}

QString valueLine(const Value& v)
{
    QString line = v.name.isEmpty() ? QStringLiteral("@=")
                                    : QString(QLatin1Char('"') + escapedName(v.name) + u"\"=");
    if (v.type == Registry::Dword && v.data.size() == 4) {
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | static_cast<uchar>(v.data[i]);
        return line + QStringLiteral("dword:%1").arg(n, 8, 16, QLatin1Char('0'));
    }
    if (v.type == Registry::Binary)
        line += QStringLiteral("hex:");
    else
        line += QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    appendHexBytes(line, line.size(), v.data);
    return line;
}

} // namespace

QByteArray write(const QList<Key>& keys, QString* error)
{
    QString text = Header + QStringLiteral("\r\n\r\n");
    for (const Key& key : keys) {
        if (key.path.contains(QLatin1Char('\n'))) {
            *error = QStringLiteral("键名 ") + InputEcho::quoted(key.path) +
                     QStringLiteral(" 含有换行,.reg 文件无法保存");
            return {};
        }
        text += QLatin1Char('[') + hiveName(key.hive) + QLatin1Char('\\') + key.path +
                QStringLiteral("]\r\n");
        for (const Value& v : key.values) {
            if (v.name.contains(QLatin1Char('\n'))) {
                *error = QStringLiteral("值名 ") + InputEcho::quoted(v.name) +
                         QStringLiteral(" 含有换行,.reg 文件无法保存");
                return {};
            }
            text += valueLine(v) + QStringLiteral("\r\n");
        }
        text += QStringLiteral("\r\n");
    }

    QByteArray out;
    out.reserve(2 + 2 * text.size());
    out.append("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

} // namespace RegFile
