// What a stored hotkey row means on X11: the modifier text and the key text
// become an X modifier mask and the keysym of the key that gets grabbed.

#include "hotkeys/HotkeyTable.h"
#include "platform/linux/IconvCodePage.h"
#include "platform/linux/X11KeyMap.h"

#include <QTest>

#include <X11/keysym.h>
#include <xcb/xproto.h>

class TstHotkeyTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsToX11_data();
    void textsToX11();
    void modifierBitsFromTheServer();
};

void TstHotkeyTable::textsToX11_data()
{
    QTest::addColumn<QString>("modifier");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("keysym");

    const uint ctrl = XCB_MOD_MASK_CONTROL, alt = XCB_MOD_MASK_1, shift = XCB_MOD_MASK_SHIFT,
               win = XCB_MOD_MASK_4;
    QTest::newRow("Ctrl+1") << "Ctrl"
                            << "1" << 49 << ctrl << uint(XK_1);
    QTest::newRow("Alt+A") << "Alt"
                           << "A" << 65 << alt << uint(XK_a);
    QTest::newRow("Shift+Z") << "Shift"
                             << "Z" << 90 << shift << uint(XK_z);
    QTest::newRow("Win+9") << "Win"
                           << "9" << 57 << win << uint(XK_9);
    QTest::newRow("Alt+0") << "Alt"
                           << "0" << 48 << alt << uint(XK_0);
    // Only the four words, spelt exactly so, are modifiers.
    QTest::newRow("ctrl is no modifier") << "ctrl"
                                         << "1" << 49 << 0u << uint(XK_1);
    QTest::newRow("free text is no modifier") << "Control"
                                              << "2" << 50 << 0u << uint(XK_2);
    QTest::newRow("empty modifier") << ""
                                    << "3" << 51 << 0u << uint(XK_3);
    // Only the first character of the key text counts.
    QTest::newRow("A5 is A") << "Ctrl"
                             << "A5" << 65 << ctrl << uint(XK_a);
    // Lower-case letters are other keys' codes, as they always were.
    QTest::newRow("a is keypad 1") << "Alt"
                                   << "a" << 97 << alt << uint(XK_KP_1);
    QTest::newRow("b is keypad 2") << "Alt"
                                   << "b" << 98 << alt << uint(XK_KP_2);
    QTest::newRow("p is F1") << "Shift"
                             << "p" << 112 << shift << uint(XK_F1);
    QTest::newRow("blank is the space bar") << "Ctrl"
                                            << " " << 32 << ctrl << uint(XK_space);
    QTest::newRow("colon names no key") << "Ctrl"
                                        << ":" << 58 << ctrl << 0u;
    // A double-byte character's code is negative: no key at all.
    QTest::newRow("Chinese character") << "Alt"
                                       << "中" << -10544 << alt << 0u;
    // Outside code page 936 a character becomes '?', which names no key.
    QTest::newRow("emoji") << "Alt"
                           << "😀" << 63 << alt << 0u;
}

void TstHotkeyTable::textsToX11()
{
    QFETCH(QString, modifier);
    QFETCH(QString, key);
    QFETCH(int, keyCode);
    QFETCH(uint, mask);
    QFETCH(uint, keysym);

    IconvCodePage codePage;
    const std::optional<int> code = HotkeyTable::keyCode(key, codePage);
    QVERIFY(code.has_value());
    QCOMPARE(*code, keyCode);
    QCOMPARE(uint(X11KeyMap::modifierMask(HotkeyTable::modifierFlag(modifier))), mask);
    QCOMPARE(X11KeyMap::keysym(*code), keysym);
}

void TstHotkeyTable::modifierBitsFromTheServer()
{
    // A keyboard map that puts Alt on Mod5 and the Windows key on Mod3.
    const X11KeyMap::ModifierBits moved{XCB_MOD_MASK_5, XCB_MOD_MASK_3};
    QCOMPARE(X11KeyMap::modifierMask(HotkeyTable::modifierFlag(QStringLiteral("Alt")), moved),
             XCB_MOD_MASK_5);
    QCOMPARE(X11KeyMap::modifierMask(HotkeyTable::modifierFlag(QStringLiteral("Win")), moved),
             XCB_MOD_MASK_3);
    QCOMPARE(X11KeyMap::modifierMask(HotkeyTable::modifierFlag(QStringLiteral("Ctrl")), moved),
             XCB_MOD_MASK_CONTROL);
}

QTEST_GUILESS_MAIN(TstHotkeyTable)
#include "tst_hotkeytable.moc"
