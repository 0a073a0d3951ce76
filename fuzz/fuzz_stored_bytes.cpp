// Whatever bytes another program (or a damaged file) left in a value, the
// settings read must not crash and must follow the read rule; and whatever
// text a user saves reads back as itself, a character the code page lacks
// becoming '?'.
//
// The first input byte picks the direction: even reads the rest as stored
// bytes, odd reads it as UTF-16LE text to store.

#include "platform/Registry.h"
#include "platform/linux/IconvCodePage.h"
#include "settings/ModReg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_stored_bytes: %s\n", what);
        std::abort();
    }
}

// A registry of one key holding one value, answering size and data queries
// the way the platform does, so the read goes through ModReg's real path.
class OneValue final : public Registry {
public:
    explicit OneValue(QByteArray stored) : m_stored(std::move(stored)) {}

    long openKey(Hive, const QString&, Handle* key) override
    {
        *key = 1;
        return Success;
    }
    long createKey(Hive hive, const QString& path, Handle* key) override
    {
        return openKey(hive, path, key);
    }
    long queryValue(Handle, const QString&, std::uint32_t* type, char* data,
                    std::uint32_t* size) override
    {
        if (type)
            *type = Sz;
        if (!size)
            return Success;
        const std::uint32_t capacity = *size;
        *size = static_cast<std::uint32_t>(m_stored.size());
        if (!data)
            return Success;
        if (capacity < *size)
            return MoreData;
        if (*size > 0)
            std::memcpy(data, m_stored.constData(), *size);
        return Success;
    }
    long setValue(Handle, const QString&, std::uint32_t, const QByteArray& data) override
    {
        m_stored = data;
        return Success;
    }
    long deleteValue(Handle, const QString&) override { return Success; }
    long closeKey(Handle) override { return Success; }

private:
    QByteArray m_stored;
};

// k = S / 2, halves to even.
qsizetype kept(qsizetype s)
{
    const qsizetype half = s / 2;
    return s % 2 == 0 || half % 2 == 0 ? half : half + 1;
}

const QString kKey = QStringLiteral("Software\\LantoShut\\Main");
const QString kName = QStringLiteral("v");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IconvCodePage codePage;
    if (size == 0)
        return 0;
    const QByteArray rest =
        QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    if ((data[0] & 1) == 0) {
        OneValue registry(rest);
        ModReg reg(registry, codePage);
        const QString text = reg.RegReadString(Registry::LocalMachine, kKey, kName);
        check(text == reg.decode(rest), "the read and decode disagree");
        check(text.size() <= kept(rest.size()), "more characters than the stored size allows");
        check(rest.size() >= 2 || text.isEmpty(), "text from fewer than two bytes");
        return 0;
    }

    QString text(rest.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>(static_cast<uchar>(rest[2 * i]) |
                                              (static_cast<uchar>(rest[2 * i + 1]) << 8)));
    OneValue registry({});
    ModReg reg(registry, codePage);
    check(reg.RegWriteString(Registry::LocalMachine, kKey, kName, text), "the write failed");
    check(reg.encode(text).size() == 2 * text.size(), "stored size is not twice the length");
    const QString back = reg.RegReadString(Registry::LocalMachine, kKey, kName);
    check(back.size() == text.size(), "the text read back has another length");
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character to the code page: both halves
        // come back as one '?' and a padding character.
        if (text[i].isSurrogate())
            return 0;
        check(back[i] == text[i] || back[i] == QLatin1Char('?'),
              "a character came back as another one");
    }
    return 0;
}
