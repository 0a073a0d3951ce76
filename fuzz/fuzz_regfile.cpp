// Any bytes as a .reg file. Besides not crashing, the parser must read a
// UTF-8 file and the same text in UTF-16LE alike, report a bad file with a
// line and no operations, and read back exactly what the writer makes of
// the values it parsed.

#include "platform/linux/IconvCodePage.h"
#include "settings/RegFile.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_regfile: %s\n", what);
        std::abort();
    }
}

QByteArray asUtf16le(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

bool sameResult(const RegFile::ParseResult& a, const RegFile::ParseResult& b)
{
    return a.ok() == b.ok() && a.errorLine == b.errorLine && a.operations == b.operations;
}

// What the writer makes of the keys and values of a good file; deletions
// have no place in an export.
QList<RegFile::Key> exportable(const QList<RegFile::Operation>& ops)
{
    QList<RegFile::Key> keys;
    for (const RegFile::Operation& op : ops) {
        if (op.kind == RegFile::Operation::Kind::CreateKey)
            keys.append({op.hive, op.keyPath, {}});
        else if (op.kind == RegFile::Operation::Kind::SetValue)
            keys.last().values.append({op.name, op.type, op.data});
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IconvCodePage codePage;
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const RegFile::ParseResult parsed = RegFile::parse(input, codePage);
    if (!parsed.ok()) {
        check(parsed.errorLine >= 1, "an error without a line");
        check(parsed.operations.isEmpty(), "operations from a bad file");
        check(!parsed.error.contains(QLatin1Char('\n')), "a message of more than one line");
    }

    // Both encodings: a UTF-8 file without a byte order mark reads as the
    // same text saved as UTF-16LE does.
    if (!input.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(input);
        if (!utf8.hasError())
            check(sameResult(parsed, RegFile::parse(asUtf16le(text), codePage)),
                  "UTF-8 and UTF-16LE read differently");
    }

    if (parsed.ok()) {
        const QList<RegFile::Key> keys = exportable(parsed.operations);
        QString error;
        const QByteArray written = RegFile::write(keys, &error);
        check(error.isEmpty(), "a parsed value that cannot be written");
        const RegFile::ParseResult again = RegFile::parse(written, codePage);
        check(again.ok(), "the writer's own file does not parse");
        const QList<RegFile::Key> reread = exportable(again.operations);
        check(reread.size() == keys.size(), "keys lost in a round trip");
        for (qsizetype k = 0; k < keys.size(); ++k) {
            check(reread[k].hive == keys[k].hive && reread[k].path == keys[k].path,
                  "a key changed in a round trip");
            check(reread[k].values.size() == keys[k].values.size(), "values lost in a round trip");
            for (qsizetype v = 0; v < keys[k].values.size(); ++v) {
                const RegFile::Value& a = keys[k].values[v];
                const RegFile::Value& b = reread[k].values[v];
                check(a.name == b.name && a.type == b.type && a.data == b.data,
                      "a value changed in a round trip");
            }
        }
    }
    return 0;
}
