// Reading a .reg file: the encodings it may come in and its lines, into
// operations that change nothing until they are applied.

#include "settings/InputEcho.h"
#include "settings/ModReg.h"
#include "settings/RegFile.h"

#include <QStringDecoder>
#include <QStringList>

namespace RegFile {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

bool hexNumber(QStringView digits, qsizetype maxDigits, std::uint32_t* value)
{
    if (digits.isEmpty() || digits.size() > maxDigits)
        return false;
    std::uint32_t v = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        std::uint32_t d = 0;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return false;
        v = v * 16 + d;
    }
    *value = v;
    return true;
}

// The file as lines without their line ends, or the first line that is not
// text in an encoding we read.
struct DecodedLines {
    QStringList lines;
    int errorLine = 0;
    QString error;
};

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

DecodedLines decode(const QByteArray& file)
{
    DecodedLines out;
    if (file.startsWith("\xFF\xFE")) {
        const qsizetype units = (file.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        const auto* bytes = reinterpret_cast<const uchar*>(file.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        out.lines = splitLines(text);
        if (file.size() % 2 != 0) {
            out.errorLine = static_cast<int>(out.lines.size());
            out.error = QStringLiteral("文件在一个 UTF-16 字符的中间结束");
        }
        return out;
    }
    if (file.startsWith("\xFE\xFF")) {
        out.errorLine = 1;
        out.error = QStringLiteral("不支持 UTF-16 big-endian 文件,请用 UTF-16LE 或 "
                                   "UTF-8");
        return out;
    }
    // UTF-8, checked line by line so a file saved in another code page is
    // refused with the line where it shows instead of imported as garbage.
    const QByteArray body = file.startsWith("\xEF\xBB\xBF") ? file.mid(3) : file;
    const QList<QByteArray> raw = body.split('\n');
    out.lines.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // ConvertInitialBom: a mark at the start of a later line is text
        // like any other, as it is in a UTF-16 file, not something to drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        QString line = utf8.decode(raw[i]);
        if (utf8.hasError()) {
            out.lines.clear();
            out.errorLine = static_cast<int>(i + 1);
            out.error = QStringLiteral("不是 UTF-8 文本,请把文件存为 UTF-8 或 UTF-16LE");
            return out;
        }
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        out.lines.append(line);
    }
    return out;
}

class Parser {
public:
    Parser(const QStringList& lines, const CodePage& codePage)
        : m_lines(lines), m_codePage(codePage)
    {
    }

    ParseResult run()
    {
        if (m_lines.isEmpty() || trimBlanks(m_lines.first()) != Header) {
            fail(1, QStringLiteral("第一行必须是 \"") + Header + QLatin1Char('"'));
            return std::move(m_result);
        }
        for (m_index = 1; m_index < m_lines.size() && m_result.ok(); ++m_index) {
            const QStringView line = trimBlanks(m_lines[m_index]);
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('[')))
                section(line);
            else if (line.startsWith(QLatin1Char('"')) || line.startsWith(QLatin1Char('@')))
                value(line);
            else
                fail(lineNumber(), QStringLiteral("多余的文字 ") + InputEcho::quoted(line));
        }
        if (!m_result.ok())
            m_result.operations.clear();
        return std::move(m_result);
    }

private:
    int lineNumber() const { return static_cast<int>(m_index + 1); }

    void fail(int line, const QString& message)
    {
        if (!m_result.ok())
            return;
        m_result.errorLine = line;
        m_result.error = message;
    }

    void section(QStringView line)
    {
        if (!line.endsWith(QLatin1Char(']')))
            return fail(lineNumber(), QStringLiteral("键名缺少右方括号 ]"));
        const QStringView inner = line.mid(1, line.size() - 2);
        if (inner.startsWith(QLatin1Char('-')))
            return fail(lineNumber(), QStringLiteral("不支持删除键"));
        Registry::Hive hive{};
        QString path;
        if (!splitKeyName(inner.toString(), &hive, &path)) {
            const QStringView hiveText = inner.left(inner.indexOf(QLatin1Char('\\')));
            return fail(lineNumber(), QStringLiteral("未知的根键 ") + InputEcho::quoted(hiveText) +
                                          QStringLiteral(";请用 HKEY_LOCAL_MACHINE 或 "
                                                         "HKEY_CURRENT_USER"));
        }
        if (path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).isEmpty())
            return fail(lineNumber(), QStringLiteral("键名在根键下没有路径"));
        if (const QString fault = nameFault(path, QStringLiteral("键名")); !fault.isEmpty())
            return fail(lineNumber(), fault);
        m_hive = hive;
        m_keyPath = path;
        m_haveKey = true;
        Operation op;
        op.kind = Operation::Kind::CreateKey;
        op.hive = hive;
        op.keyPath = path;
        op.line = lineNumber();
        m_result.operations.append(op);
    }

    // Reads a quoted text starting at s[*pos] == '"', with the editor's two
    // escapes \\ and \"; *pos ends just past the closing quote.
    bool quoted(QStringView s, qsizetype* pos, QString* text, const QString& what)
    {
        text->clear();
        for (qsizetype i = *pos + 1; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c == QLatin1Char('"')) {
                *pos = i + 1;
                return true;
            }
            if (c == QLatin1Char('\\')) {
                if (i + 1 >= s.size())
                    break;
                const QChar next = s[++i];
                if (next != QLatin1Char('\\') && next != QLatin1Char('"')) {
                    fail(lineNumber(), QStringLiteral("错误的转义 \\") +
                                           InputEcho::escaped(QStringView(&next, 1)) +
                                           QStringLiteral(",位于") + what +
                                           QStringLiteral(";只认识 \\\\ 和 \\\""));
                    return false;
                }
                text->append(next);
                continue;
            }
            text->append(c);
        }
        fail(lineNumber(), what + QStringLiteral("缺少右引号"));
        return false;
    }

    void value(QStringView line)
    {
        const int firstLine = lineNumber();
        if (!m_haveKey)
            return fail(firstLine, QStringLiteral("第一个 [键] 行之前有值"));
        Operation op;
        op.hive = m_hive;
        op.keyPath = m_keyPath;
        op.line = firstLine;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!quoted(line, &pos, &op.name, QStringLiteral("值名"))) {
            return;
        }
        if (const QString fault = nameFault(op.name, QStringLiteral("值名")); !fault.isEmpty())
            return fail(firstLine, fault);
        QStringView rest = trimBlanks(line.mid(pos));
        if (!rest.startsWith(QLatin1Char('=')))
            return fail(firstLine, QStringLiteral("值名后应为 ="));
        rest = trimBlanks(rest.mid(1));

        if (rest == u"-") {
            op.kind = Operation::Kind::DeleteValue;
            m_result.operations.append(op);
            return;
        }
        op.kind = Operation::Kind::SetValue;
        if (rest.startsWith(QLatin1Char('"'))) {
            qsizetype end = 0;
            QString text;
            if (!quoted(rest, &end, &text, QStringLiteral("文本")))
                return;
            if (!trimBlanks(rest.mid(end)).isEmpty())
                return fail(firstLine, QStringLiteral("右引号后有多余的文字"));
            op.type = Registry::Sz;
            op.data = ModReg::encode(m_codePage, text);
        } else if (rest.startsWith(u"dword:", Qt::CaseInsensitive)) {
            std::uint32_t v = 0;
            if (!hexNumber(trimBlanks(rest.mid(6)), 8, &v))
                return fail(firstLine, QStringLiteral("错误的 dword ") +
                                           InputEcho::quoted(rest.mid(6)) +
                                           QStringLiteral(";应为至多 8 位十六进制数"));
            op.type = Registry::Dword;
            for (int i = 0; i < 4; ++i)
                op.data.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        } else if (rest.startsWith(u"hex", Qt::CaseInsensitive)) {
            rest = rest.mid(3);
            op.type = Registry::Binary;
            if (rest.startsWith(QLatin1Char('('))) {
                const qsizetype close = rest.indexOf(QLatin1Char(')'));
                if (close < 0 || !hexNumber(rest.mid(1, close - 1), 8, &op.type))
                    return fail(firstLine,
                                QStringLiteral("错误的值类型: ") + InputEcho::quoted(rest));
                rest = rest.mid(close + 1);
            }
            if (!rest.startsWith(QLatin1Char(':')))
                return fail(firstLine, QStringLiteral("hex 后应为 :"));
            if (!hexBytes(rest.mid(1), &op.data))
                return;
        } else {
            return fail(firstLine, QStringLiteral("未知的值数据 ") + InputEcho::quoted(rest));
        }
        m_result.operations.append(op);
    }

    // Comma-separated bytes; a line that ends in a backslash goes on in the
    // next line. Errors name the physical line of the bad byte.
    bool hexBytes(QStringView first, QByteArray* data)
    {
        QStringView segment = first;
        for (;;) {
            segment = trimBlanks(segment);
            const bool continued = segment.endsWith(QLatin1Char('\\'));
            if (continued)
                segment.chop(1);
            const QList<QStringView> tokens = segment.split(QLatin1Char(','));
            for (qsizetype k = 0; k < tokens.size(); ++k) {
                const QStringView token = trimBlanks(tokens[k]);
                std::uint32_t byte = 0;
                if (token.isEmpty()) {
                    // A trailing comma is how a wrapped line ends.
                    if (k == tokens.size() - 1)
                        continue;
                    fail(lineNumber(), QStringLiteral("两个逗号之间缺少字节"));
                    return false;
                }
                if (!hexNumber(token, 2, &byte)) {
                    fail(lineNumber(),
                         QStringLiteral("错误的十六进制字节 ") + InputEcho::quoted(token));
                    return false;
                }
                data->append(static_cast<char>(byte));
            }
            if (!continued)
                return true;
            if (m_index + 1 >= m_lines.size()) {
                fail(lineNumber(), QStringLiteral("文件在一个续行的值中间结束"));
                return false;
            }
            ++m_index;
            segment = m_lines[m_index];
        }
    }

    const QStringList& m_lines;
    const CodePage& m_codePage;
    qsizetype m_index = 0;
    ParseResult m_result;
    bool m_haveKey = false;
    Registry::Hive m_hive = Registry::LocalMachine;
    QString m_keyPath;
};

} // namespace

ParseResult parse(const QByteArray& file, const CodePage& codePage)
{
    const DecodedLines decoded = decode(file);
    if (!decoded.error.isEmpty()) {
        ParseResult result;
        result.errorLine = decoded.errorLine;
        result.error = decoded.error;
        return result;
    }
    return Parser(decoded.lines, codePage).run();
}

} // namespace RegFile
