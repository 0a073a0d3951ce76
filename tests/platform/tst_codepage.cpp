// The system's code page 936 conversion (iconv on Linux, the Win32
// functions on Windows) against one table: the same bytes for the same
// text on every system, '?' for what the code page cannot hold, and no
// byte of a bad sequence lost.

#include "platform/CodePage.h"
#include "platform/NativePlatform.h"

#include <QTest>

namespace {

QByteArray hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

} // namespace

class TestCodePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromUnicode_data();
    void fromUnicode();
    void toUnicode_data();
    void toUnicode();
    void everyCharacterOfTheCodePageComesBack();
};

void TestCodePage::fromUnicode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << QStringLiteral("Yes 1") << QByteArray("Yes 1");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("Chinese") << QStringLiteral("定时关机") << hex("b6 a8 ca b1 b9 d8 bb fa");
    QTest::newRow("mixed") << QStringLiteral("a中b") << hex("61 d6 d0 62");
    QTest::newRow("zero character kept")
        << QString(QStringLiteral("a") + QChar(u'\0') + u'b') << hex("61 00 62");
    QTest::newRow("Latin, Greek, kana, punctuation")
        << QStringLiteral("é Ω あ · — €") << hex("a8a6 20 a6b8 20 a4a2 20 a1a4 20 a1aa 20 80");
    QTest::newRow("Korean is not in the code page") << QStringLiteral("한a") << QByteArray("?a");
    QTest::newRow("no look-alike for a no-break space")
        << QStringLiteral("a\u00a0b") << QByteArray("a?b");
    QTest::newRow("a character beyond 16 bits is one ?")
        << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
    QTest::newRow("lone surrogates")
        << QString(QStringLiteral("a") + QChar(0xD800) + u'b' + QChar(0xDC00))
        << QByteArray("a?b?");
}

void TestCodePage::fromUnicode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const auto codePage = nativeCodePage();
    QCOMPARE(codePage->fromUnicode(text).toHex(' '), bytes.toHex(' '));
}

void TestCodePage::toUnicode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII with zero bytes")
        << QByteArray("Yes\0\0\0", 6) << QString(QStringLiteral("Yes") + QString(3, QChar(u'\0')));
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("Chinese") << hex("b6 a8 ca b1 b9 d8 bb fa") << QStringLiteral("定时关机");
    QTest::newRow("ideographic space and euro") << hex("a1 a1 80") << QStringLiteral("\u3000€");
    QTest::newRow("bytes outside the code page") << hex("ff ff 41 42") << QStringLiteral("??AB");
    QTest::newRow("lead byte at the end") << hex("b6 a8 b6") << QStringLiteral("定?");
    QTest::newRow("lead byte alone") << hex("b6") << QStringLiteral("?");
    // Windows itself would swallow the byte after a bad lead byte.
    QTest::newRow("lead byte before a blank") << hex("81 20 41") << QStringLiteral("? A");
    QTest::newRow("lead byte before DEL") << hex("81 7f") << QStringLiteral("?\x7f");
    QTest::newRow("lead byte before a zero byte")
        << hex("b6 00 41") << QString(QStringLiteral("?") + QChar(u'\0') + u'A');
    QTest::newRow("zero byte after a character")
        << hex("b6 a8 00 41") << QString(QStringLiteral("定") + QChar(u'\0') + u'A');
}

void TestCodePage::toUnicode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const auto codePage = nativeCodePage();
    QCOMPARE(codePage->toUnicode(bytes), text);
}

void TestCodePage::everyCharacterOfTheCodePageComesBack()
{
    // The registry back end on Windows keeps texts in UTF-16 and gives the
    // store back its bytes: that holds only if every character of the code
    // page converts back to the same two bytes.
    const auto codePage = nativeCodePage();
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            QByteArray bytes;
            bytes.append(static_cast<char>(lead)).append(static_cast<char>(trail));
            const QString text = codePage->toUnicode(bytes);
            if (text.contains(u'?'))
                continue; // not a character of the code page
            ++characters;
            QVERIFY2(text.size() == 1, bytes.toHex().constData());
            QCOMPARE(codePage->fromUnicode(text).toHex(), bytes.toHex());
        }
    }
    // GBK holds some 21,886 characters besides ASCII.
    QVERIFY2(characters > 21000, qPrintable(QString::number(characters)));
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
