#include "tools/FrmLocka.h"

#include "platform/Clock.h"
#include "platform/WindowEffects.h"
#include "settings/KeyLayout.h"
#include "settings/ModReg.h"
#include "tools/ClockFace.h"
#include "tools/texts.h"
#include "ui/Dialogs.h"
#include "ui/SharpPicture.h"
#include "ui/StoreError.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace {

struct Slot {
    int index; // Image2(index)
    int x;
    int width;
    const char* picture; // fixed picture, or nullptr for a digit slot
    const char* tip;
};

// Left to right; digit slots 0 to 13 show hh mm ss, month, day, year.
constexpr Slot kStrip[] = {
    {19, 0, 12, "cap-left", "Hide For 10 Seconds"},
    {0, 12, 17, nullptr, "Hour"},
    {1, 29, 17, nullptr, "Hour"},
    {14, 46, 7, "colon", nullptr},
    {2, 53, 17, nullptr, "Minute"},
    {3, 70, 17, nullptr, "Minute"},
    {15, 87, 7, "colon", nullptr},
    {4, 94, 17, nullptr, "Second"},
    {5, 111, 17, nullptr, "Second"},
    {16, 128, 17, "blank", "Move"},
    {6, 145, 17, nullptr, nullptr},
    {7, 162, 17, nullptr, nullptr},
    {17, 179, 10, "slash", "Swap Day And Month"},
    {8, 189, 17, nullptr, nullptr},
    {9, 206, 17, nullptr, nullptr},
    {18, 223, 10, "slash", "Help"},
    {10, 233, 17, nullptr, "Year"},
    {11, 250, 17, nullptr, "Year"},
    {12, 267, 17, nullptr, "Year"},
    {13, 284, 17, nullptr, "Year"},
    {20, 301, 10, "cap-right", "Exit"},
};
constexpr int kPictureHeight = 39;
constexpr QSize kSize(313, 42);
// Pure white lets the desktop show through.
constexpr unsigned int kSeeThrough = 0xFFFFFF;

// The picture for the screen's scale; pure white only where the desktop is
// to show through, in both sizes.
QPixmap picture(const QString& name, qreal ratio)
{
    return sharpPicture(QStringLiteral(":/clock/%1.png").arg(name), ratio);
}

// To a screen reader the clock is one window that says the time and date;
// its twenty-one pictures are only how they are drawn, and are left out.
// The name is made when a reader asks, not every second for no one.
class ClockAccessible : public QAccessibleWidget {
public:
    explicit ClockAccessible(FrmLocka* clock) : QAccessibleWidget(clock, QAccessible::Window) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const FrmLocka*>(widget())->spoken();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* clockAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("FrmLocka"))
        if (auto* clock = qobject_cast<FrmLocka*>(object))
            return new ClockAccessible(clock);
    return nullptr;
}

} // namespace

FrmLocka::FrmLocka(ModReg& reg, const Clock& clock, WindowEffects& effects, QMenu* menu,
                   QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_reg(reg), m_clock(clock),
      m_effects(effects), m_menu(menu)
{
    // Before anything asks for the clock's accessible object.
    static const bool spokenAsOne = [] {
        QAccessible::installFactory(clockAccessible);
        return true;
    }();
    Q_UNUSED(spokenAsOne);
    setObjectName(QStringLiteral("FrmLocka"));
    setWindowTitle(QStringLiteral("桌面时钟"));
    setAccessibleDescription(windowTitle());
    m_shownAt = m_clock.now();
    setFixedSize(kSize);
    // Clicked or reached with Alt+Tab, it takes the keys of its menu and
    // of moving it.
    setFocusPolicy(Qt::StrongFocus);
    // White is the see-through colour; the skin must not paint over it.
    setAttribute(Qt::WA_StyledBackground, false);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    const qreal ratio = devicePixelRatioF();
    for (int d = 0; d < 10; ++d)
        m_digits[d] = picture(QStringLiteral("digit%1").arg(d), ratio);
    m_shown.fill(-1);
    for (const Slot& slot : kStrip) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Image2_%1").arg(slot.index));
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(slot.x, 0, slot.width, kPictureHeight);
        if (slot.tip)
            label->setToolTip(QLatin1String(slot.tip));
        if (slot.picture)
            label->setPixmap(picture(QLatin1String(slot.picture), ratio));
        else
            m_slots[slot.index] = label;
    }

    placeFromStore();
    m_effects.setColourKey(*this, kSeeThrough);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setTimerType(Qt::PreciseTimer);
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &FrmLocka::tick);
    m_timer1->start();
}

void FrmLocka::placeFromStore()
{
    const auto stored = ClockFace::storedPosition(
        m_reg.RegReadString(Registry::LocalMachine, Key::Loction, QStringLiteral("Left")),
        m_reg.RegReadString(Registry::LocalMachine, Key::Loction, QStringLiteral("Top")));
    // A place that no screen shows any more (a monitor gone, another
    // resolution, a damaged value) is dropped: the window system places the
    // clock as a new window instead of where no one can reach it.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    if (stored && ClockFace::reachable(QRect(*stored, kSize), screens))
        move(*stored);
    else
        m_effects.placeAsNew(*this);
}

void FrmLocka::tick()
{
    const QDateTime now = m_clock.now();
    const auto digits = ClockFace::digits(now);
    m_shownAt = now;
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    bool filled = false;
    for (int slot = 0; slot < ClockFace::DigitSlots; ++slot) {
        if (m_shown[slot] == digits[slot])
            continue;
        filled = filled || m_shown[slot] < 0;
        m_shown[slot] = digits[slot];
        m_slots[slot]->setPixmap(m_digits[digits[slot]]);
    }
    // The digit pictures have no white of their own: the see-through part
    // changes only when empty slots get their first picture.
    if (filled)
        m_effects.setColourKey(*this, kSeeThrough);
    // Just after each turn of the second, with the main window's clock.
    m_timer1->setInterval(1000 - now.time().msec() + 20);
}

QString FrmLocka::spoken() const
{
    return ClockFace::spoken(m_shownAt);
}

void FrmLocka::mousePressEvent(QMouseEvent* event)
{
    // Any picture drags the clock while the left button is held, as a
    // title bar would.
    if (event->button() == Qt::LeftButton && !m_pinned)
        m_effects.startMove(*this);
    QWidget::mousePressEvent(event);
}

void FrmLocka::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        popupMenuAt(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void FrmLocka::popupMenuAt(const QPoint& global)
{
    if (m_menu)
        m_menu->popup(global);
}

void FrmLocka::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button opens the menu on its release, above; the Menu key
    // comes here.
    if (event->reason() != QContextMenuEvent::Mouse)
        popupMenuAt(mapToGlobal(QPoint(0, height())));
    event->accept();
}

void FrmLocka::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F10 && held == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_Menu && held == Qt::NoModifier)) {
        popupMenuAt(mapToGlobal(QPoint(0, height())));
        return;
    }
    // Ten pixels a key, one with Ctrl for the last bit; pinned, it stays.
    const int step = held == Qt::ControlModifier ? 1 : 10;
    QPoint by;
    switch (event->key()) {
    case Qt::Key_Left:
        by = {-step, 0};
        break;
    case Qt::Key_Right:
        by = {step, 0};
        break;
    case Qt::Key_Up:
        by = {0, -step};
        break;
    case Qt::Key_Down:
        by = {0, step};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (held != Qt::NoModifier && held != Qt::ControlModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_pinned)
        return;
    // Never off every screen: a keyboard user could not bring it back.
    const QRect target(pos() + by, size());
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    if (ClockFace::reachable(target, screens))
        move(target.topLeft());
}

void FrmLocka::closeEvent(QCloseEvent* event)
{
    // Left and Top together: half a position would put the clock where
    // the user never left it.
    const QPoint at = pos();
    ModReg::WriteBatch save(m_reg);
    m_reg.RegWriteString(Registry::LocalMachine, Key::Loction, QStringLiteral("Left"),
                         ClockFace::storedText(at.x()));
    m_reg.RegWriteString(Registry::LocalMachine, Key::Loction, QStringLiteral("Top"),
                         ClockFace::storedText(at.y()));
    // A store without the Loction key drops the place by design (writes
    // into missing keys are dropped); anything else that refuses it is
    // told: the clock comes back where it was last saved, and the user
    // should know why, unless the program is on its way out.
    if (!save.commit() && m_reg.RegLastWriteError() != Registry::FileNotFound) {
        if (isVisible() && !QCoreApplication::closingDown())
            Dialogs::error(this,
                           ToolText::PlaceNotSaved.arg(storeErrorText(m_reg.RegLastWriteError())));
        else
            qWarning("lantoshut: the clock's place was not saved");
    }
    QWidget::closeEvent(event);
}
