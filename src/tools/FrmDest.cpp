#include "tools/FrmDest.h"

#include "platform/WindowEffects.h"
#include "tools/NotePlacement.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRole.h"
#include "ui_FrmDest.h"

#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace {
// How far around the note the pointer is still watched where the window
// system does not tell of the note's frame: the window manager's border and
// title bar lie there, which send us no events.
constexpr int kNearPixels = 40;
// How often a faint note looks for a pointer far away where the window
// system does not tell of its frame: soon enough that the note brightens
// as the pointer arrives, rare enough to cost little.
constexpr int kFrameWatchMs = 100;
} // namespace

FrmDest::FrmDest(WindowEffects& effects, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_effects(effects), m_ui(std::make_unique<Ui::FrmDest>())
{
    announceWindowAs(this, QAccessible::Dialog);
    m_ui->setupUi(this);
    setFixedSize(size());
    // 宋体 where it is installed, else a serif CJK face of the same kind.
    QFont font = m_ui->Text1->font();
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Serif")});
    m_ui->Text1->setFont(font);
    // In the style sheet, where the skin's own size would otherwise win.
    m_ui->Text1->setStyleSheet(QStringLiteral("font-size: 12pt;"));

    clearWindowIcon(*this);
    place();
    // The frame around the text box and the tick box.
    const QRect text = m_ui->Text1->geometry();
    const QRect check = m_ui->Check1->geometry();
    m_ui->Shape1->setGeometry(text.left() - 2, 0, text.width() + 3,
                              check.height() + text.height() + 3);
    m_ui->Shape1->lower();

    connect(m_ui->Check1, &QCheckBox::clicked, this,
            [this](bool on) { m_effects.setTopmost(*this, on); });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(10);
    connect(m_timer1, &QTimer::timeout, this, &FrmDest::follow);
    m_frameWatch = new QTimer(this);
    m_frameWatch->setObjectName(QStringLiteral("frameWatch"));
    m_frameWatch->setInterval(kFrameWatchMs);
    connect(m_frameWatch, &QTimer::timeout, this, &FrmDest::follow);
    setAlpha(NotePlacement::Faint);
}

FrmDest::~FrmDest() = default;

void FrmDest::place()
{
    if (const QScreen* s = screen())
        move(NotePlacement::place(s->geometry(), frameGeometry().size().expandedTo(size())));
}

void FrmDest::setAlpha(int alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    m_effects.setOpacity(*this, alpha);
}

void FrmDest::follow()
{
    const QPoint pointer = QCursor::pos();
    const QRect outline = frameGeometry();
    setAlpha(NotePlacement::over(outline, pointer) ? NotePlacement::Bright : NotePlacement::Faint);
    // Well inside the note's own surface a leave event says when the
    // pointer goes; far away an enter event says when it comes.
    const bool wellInside = geometry().adjusted(1, 1, -1, -1).contains(pointer) &&
                            NotePlacement::over(outline, pointer);
    // Told of the frame, the note needs to look only while the pointer is
    // on it; otherwise the pointer may land there from anywhere near.
    const int band = m_frameTold ? 0 : kNearPixels;
    const bool near = outline.adjusted(-band, -band, band, band).contains(pointer);
    const bool closeWatch = isVisible() && near && !wellInside;
    const bool farWatch = isVisible() && !near && !m_frameTold;
    if (!closeWatch)
        m_timer1->stop();
    else if (!m_timer1->isActive())
        m_timer1->start();
    if (!farWatch)
        m_frameWatch->stop();
    else if (!m_frameWatch->isActive())
        m_frameWatch->start();
}

bool FrmDest::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
        // The frame comes with or a moment after the first showing: the
        // note moves in once so its outer edge meets the screen's.
        if (!m_placedWithFrame && frameGeometry() != geometry()) {
            m_placedWithFrame = true;
            place();
        }
        if (event->type() == QEvent::Show) {
            m_frameTold = m_effects.watchFrame(*this, [this] { follow(); });
            follow();
        }
        break;
    case QEvent::Hide:
        m_timer1->stop();
        m_frameWatch->stop();
        if (m_frameTold)
            m_effects.watchFrame(*this, {});
        m_frameTold = false;
        break;
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseMove:
        follow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
