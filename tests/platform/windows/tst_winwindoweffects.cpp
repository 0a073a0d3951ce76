// Window effects on a real window of Qt's Windows platform plugin under
// Wine: the layered window's alpha and colour key set together, and
// topmost changed in place without losing them. Offscreen there is no
// window handle, and only the colour conversion is checked.

#include "platform/windows/Win32.h"
#include "platform/windows/WinWindowEffects.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace {

// Skip reason for the two tests that read Win32 styles off a native handle; they run only when
// onWindows() is true.
const char kNeedsWindows[] =
    "needs Qt's windows platform plugin on a display (under Wine: WINEQT_QPA_PLATFORM=windows)";

// Snapshot of a window's layered state: whether WS_EX_LAYERED is set and, only then, the colour
// key, alpha and LWA_ flags that GetLayeredWindowAttributes reports. A window that is not layered
// reads as all zeros.
struct Layered {
    bool layered = false;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
};

Layered layeredOf(QWidget& window)
{
    // winId() gives the widget a native window if it has none yet, so reading before show() still
    // yields a real HWND.
    const HWND hwnd = reinterpret_cast<HWND>(window.winId());
    Layered l;
    l.layered = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    if (l.layered)
        GetLayeredWindowAttributes(hwnd, &l.key, &l.alpha, &l.flags);
    return l;
}

bool isTopmost(QWidget& window)
{
    const HWND hwnd = reinterpret_cast<HWND>(window.winId());
    return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

} // namespace

class TstWinWindowEffects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colourKeyIsBgr_data();
    void colourKeyIsBgr();
    void alphaAndKeyTogether();
    void topmostInPlace();
    void withoutHandleNothingBreaks();

private:
    // Offscreen and other platforms report a different name. That sends the handle tests to QSKIP
    // and lets withoutHandleNothingBreaks run instead.
    bool onWindows() const { return QGuiApplication::platformName() == QLatin1String("windows"); }
};

// Each row pairs a 0xRRGGBB input with the COLORREF expected back, whose byte order is 0x00BBGGRR.
// For example, 0x123456 becomes 0x563412, and in 0xAB102030 the top byte is ignored, giving
// 0x302010.
void TstWinWindowEffects::colourKeyIsBgr_data()
{
    QTest::addColumn<unsigned int>("rgb");
    QTest::addColumn<std::uint32_t>("colorRef");
    QTest::newRow("white") << 0xFFFFFFu << std::uint32_t{0xFFFFFF};
    QTest::newRow("red") << 0xFF0000u << std::uint32_t{0x0000FF};
    QTest::newRow("blue") << 0x0000FFu << std::uint32_t{0xFF0000};
    QTest::newRow("mixed") << 0x123456u << std::uint32_t{0x563412};
    QTest::newRow("alpha byte dropped") << 0xAB102030u << std::uint32_t{0x302010};
}

void TstWinWindowEffects::colourKeyIsBgr()
{
    QFETCH(unsigned int, rgb);
    QFETCH(std::uint32_t, colorRef);
    QCOMPARE(WinWindowEffects::colorRef(rgb), colorRef);
}

void TstWinWindowEffects::alphaAndKeyTogether()
{
    if (!onWindows())
        QSKIP(kNeedsWindows);
    WinWindowEffects effects;
    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    window.resize(120, 60);
    // Set before the window is shown, as the desktop tools do; a change of
    // flags may give the window a new handle before it is shown.
    effects.setColourKey(window, 0xFFFFFF);
    // Forces the native handle after the key is set and before topmost is changed, so the checks
    // below cover the key surviving that flag change.
    window.winId();
    effects.setTopmost(window, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Painting a frameless window must not lose the key.
    window.repaint();
    // Gives the event loop time to process the repaint before the attributes are read.
    QTest::qWait(50);
    Layered l = layeredOf(window);
    QVERIFY(l.layered);
    // No opacity was set, yet both flags are expected, with alpha at the opaque 255.
    QCOMPARE(l.flags, DWORD{LWA_ALPHA | LWA_COLORKEY});
    QCOMPARE(l.key, COLORREF{0xFFFFFF});
    QCOMPARE(l.alpha, BYTE{255});
    QVERIFY(isTopmost(window));

    effects.setOpacity(window, 128);
    l = layeredOf(window);
    QCOMPARE(l.flags, DWORD{LWA_ALPHA | LWA_COLORKEY});
    QCOMPARE(l.key, COLORREF{0xFFFFFF});
    QCOMPARE(l.alpha, BYTE{128});

    // 0xFF8000 as a COLORREF is 0x0080FF; the opacity of 128 set just before must stay.
    effects.setColourKey(window, 0xFF8000);
    l = layeredOf(window);
    QCOMPARE(l.key, COLORREF{0x0080FF});
    QCOMPARE(l.alpha, BYTE{128});

    // An opacity above 255 is expected to come out as 255, leaving the key alone.
    effects.setOpacity(window, 900);
    QCOMPARE(layeredOf(window).alpha, BYTE{255});
    QCOMPARE(layeredOf(window).key, COLORREF{0x0080FF});
}

void TstWinWindowEffects::topmostInPlace()
{
    if (!onWindows())
        QSKIP(kNeedsWindows);
    WinWindowEffects effects;
    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    window.resize(120, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    effects.setOpacity(window, 200);
    effects.setColourKey(window, 0x00FF00);
    // The handle is read after the effects are applied. An unchanged winId() below then shows
    // topmost was changed without recreating the window.
    const WId before = window.winId();

    effects.setTopmost(window, true);
    // QTRY_ polls, since the topmost style may not be visible at once.
    QTRY_VERIFY(isTopmost(window));
    QVERIFY(window.isVisible());
    QCOMPARE(window.winId(), before);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const Layered l = layeredOf(window);
    QCOMPARE(l.flags, DWORD{LWA_ALPHA | LWA_COLORKEY});
    QCOMPARE(l.key, COLORREF{0x00FF00});
    QCOMPARE(l.alpha, BYTE{200});

    effects.setTopmost(window, false);
    QTRY_VERIFY(!isTopmost(window));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(layeredOf(window).key, COLORREF{0x00FF00});
}

void TstWinWindowEffects::withoutHandleNothingBreaks()
{
    if (onWindows())
        QSKIP("the offscreen case");
    WinWindowEffects effects;
    QWidget window;
    effects.setColourKey(window, 0xFFFFFF);
    effects.setOpacity(window, 128);
    // Without a handle, opacity goes to Qt's windowOpacity: 128 / 255 is about 0.502, and 0.502 ×
    // 255 rounds back to 128.
    QCOMPARE(qRound(window.windowOpacity() * 255), 128);
    effects.setTopmost(window, true);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Shown between the two topmost changes, so clearing the hint is checked on a visible window
    // too.
    window.show();
    effects.setTopmost(window, false);
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // There is no native window, so no move can start.
    QVERIFY(!effects.startMove(window));
}

QTEST_MAIN(TstWinWindowEffects)
#include "tst_winwindoweffects.moc"
