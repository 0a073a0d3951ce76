#include "power/FrmShutPromt.h"

#include "platform/Sound.h"
#include "power/texts.h"
#include "ui/AppFiles.h"
#include "ui/WindowRole.h"
#include "ui_FrmShutPromt.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// The card was drawn in twips; 15 of them make a pixel.
constexpr double kTwip = 1.0 / 15.0;
constexpr double kSlideStep = 50 * kTwip; // per 10 ms: up in 0.56 s
constexpr double kGapAboveBottom = 350 * kTwip;
const QSize kCardSize(244, 158);

// The message's type: its own size, smaller for a long reminder down to a
// size still easy to read; below that the message scrolls.
constexpr int kMessagePoints = 9;
constexpr int kSmallestPoints = 7;
const QString kMessageStyle =
    QStringLiteral("color: #c00000; background: transparent; font-size: %1pt;");

// The pale yellow card with rounded corners and a soft shadow, on white.
QPixmap cardPicture(const QSize& window)
{
    QImage image(window, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0.5, 0.5, kCardSize.width() - 5, kCardSize.height() - 5);
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 100, 60, 22));
        p.drawRoundedRect(card.translated(i * 0.8, i * 0.8), 10, 10);
    }
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, QColor(0xff, 0xf8, 0xd8));
    fill.setColorAt(1, QColor(0xff, 0xed, 0xa6));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0xd9, 0xad, 0x52), 1));
    p.drawRoundedRect(card, 10, 10);
    // A thin band under the close picture, the card's title line.
    p.setPen(QPen(QColor(0xe8, 0xc8, 0x7a), 1));
    p.drawLine(QPointF(12, 24.5), QPointF(card.right() - 12, 24.5));
    return QPixmap::fromImage(image);
}

// The close picture: a square button with a white cross.
QPixmap closePicture(const QColor& colour)
{
    QPixmap pixmap(17, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, 16, 15), 3, 3);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5), QPointF(11.5, 11));
    p.drawLine(QPointF(11.5, 5), QPointF(5.5, 11));
    return pixmap;
}

} // namespace

FrmShutPromt::FrmShutPromt(Sound& sound, std::function<QString()> actionText, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_ui(std::make_unique<Ui::FrmShutPromt>()), m_sound(sound),
      m_actionText(std::move(actionText))
{
    announceWindowAs(this, QAccessible::AlertMessage);
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FrmShutPromt"));
    setCardName(PowerText::CardWarning);
    // A card that pops up while the user types must not take the keys; but
    // a keyboard user switches to it (Alt+Tab) and cancels with Tab and
    // Enter or Space on its button, as in a dialog.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_ui->Command1->setAutoDefault(true);
    setFixedSize(size());
    setMouseTracking(true);
    m_ui->Image3->setMouseTracking(true);
    m_ui->Image3->installEventFilter(this);
    m_ui->Label2->installEventFilter(this);

    QFont font = m_ui->Label2->font();
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setBold(true);
    m_ui->Label2->setFont(font);

    // The message keeps its place on the card; what does not fit there
    // scrolls, with the wheel or a bar that shows only then.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Scroll2"));
    m_scroll->setAccessibleName(PowerText::CardMessage);
    m_scroll->setGeometry(m_ui->Label2->geometry());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(
        QStringLiteral("#Scroll2, #Scroll2 > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_ui->Label2);
    m_ui->Label2->setAutoFillBackground(false);
    m_scroll->stackUnder(m_ui->Command1);

    // Only the card is seen: every pure white pixel of its picture is
    // see-through, the way a colour key works, also without a compositor.
    m_background = cardPicture(size());
    setMask(m_background.createMaskFromColor(Qt::white, Qt::MaskInColor));

    m_ui->Image1->setPixmap(closePicture(QColor(0xff, 0x8c, 0x1a)));
    m_ui->Image2->setPixmap(closePicture(QColor(0xa8, 0x10, 0x10)));
    m_ui->Image3->setPixmap(m_ui->Image2->pixmap());

    // Out of sight below the screen, flush with the right edge of the
    // free area (not under a panel); then it rises above the bottom.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect free = screen ? screen->availableGeometry() : full;
    m_top = full.y() + full.height();
    m_stopLine = free.y() + free.height() - height() - kGapAboveBottom;
    move(free.x() + free.width() - width(), static_cast<int>(m_top));

    connect(m_ui->Command1, &QPushButton::clicked, this, [this] {
        // A card that only shows a reminder leaves a pending action alone.
        if (m_warning)
            Q_EMIT cancelRequested();
        close();
    });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(10);
    connect(m_timer1, &QTimer::timeout, this, &FrmShutPromt::slideStep);
    m_timer1->start();

    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setTimerType(Qt::PreciseTimer);
    m_timer2->setInterval(1000);
    connect(m_timer2, &QTimer::timeout, this, &FrmShutPromt::countDown);

    m_sound.play(AppFiles::asset(QStringLiteral("tixing.wav")));
}

FrmShutPromt::~FrmShutPromt() = default;

void FrmShutPromt::showWarning()
{
    m_warning = true;
    setCardName(PowerText::CardWarning);
    setMessage(PowerText::WarnFirst.arg(m_actionText()));
    m_ui->Command1->setText(PowerText::CancelService);
    if (!m_timer2->isActive())
        m_timer2->start();
    show();
}

void FrmShutPromt::showReminder(const QString& message)
{
    setCardName(PowerText::CardReminder);
    setMessage(PowerText::Reminder.arg(message));
    m_ui->Command1->setText(PowerText::GotIt);
    show();
}

void FrmShutPromt::slideStep()
{
    m_top -= kSlideStep;
    move(x(), static_cast<int>(m_top));
    if (m_stopLine > m_top)
        m_timer1->stop();
}

void FrmShutPromt::countDown()
{
    if (m_warnSeconds == 0) {
        m_timer2->stop();
        close();
        return;
    }
    --m_warnSeconds;
    setCardName(PowerText::CardWarning);
    setMessage(PowerText::WarnEach.arg(m_warnSeconds).arg(m_actionText()));
}

void FrmShutPromt::setCardName(const QString& name)
{
    // Alt+Tab and the task switchers list the card by its title, a screen
    // reader by its name: both the heading of what it shows.
    setWindowTitle(name);
    setAccessibleName(name);
}

void FrmShutPromt::setMessage(const QString& text)
{
    QLabel* label = m_ui->Label2;
    if (label->text() != text)
        m_scroll->verticalScrollBar()->setValue(0);
    label->setText(text);
    // The largest size at which the whole message fits without scrolling,
    // but none below the smallest.
    int points = kMessagePoints;
    for (;; --points) {
        if (points != m_messagePoints) {
            label->setStyleSheet(kMessageStyle.arg(points));
            label->ensurePolished();
            m_messagePoints = points;
        }
        if (points == kSmallestPoints ||
            label->heightForWidth(m_scroll->width()) <= m_scroll->height())
            break;
    }
}

void FrmShutPromt::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, m_background);
}

void FrmShutPromt::startDrag(const QPointF& globalPos)
{
    m_dragOffset = globalPos - QPointF(pos());
}

void FrmShutPromt::drag(QMouseEvent* event)
{
    // Only with the left button and no other held down.
    if (event->buttons() != Qt::LeftButton)
        return;
    move((event->globalPosition() - m_dragOffset).toPoint());
    m_top = y();
}

void FrmShutPromt::mousePressEvent(QMouseEvent* event)
{
    startDrag(event->globalPosition());
}

void FrmShutPromt::mouseMoveEvent(QMouseEvent* event)
{
    m_ui->Image3->setPixmap(m_ui->Image1->pixmap());
    drag(event);
}

bool FrmShutPromt::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == m_ui->Label2) {
        if (type == QEvent::MouseButtonPress)
            startDrag(mouse->globalPosition());
        else if (type == QEvent::MouseMove)
            drag(mouse);
        return true;
    }
    if (watched == m_ui->Image3) {
        if (type == QEvent::MouseMove) {
            m_ui->Image3->setPixmap(m_ui->Image2->pixmap());
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                   m_ui->Image3->rect().contains(mouse->position().toPoint())) {
            Q_EMIT exitRequested();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmShutPromt::closeEvent(QCloseEvent* event)
{
    m_timer1->stop();
    m_timer2->stop();
    m_sound.stop();
    QWidget::closeEvent(event);
}
