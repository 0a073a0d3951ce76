/*
 * Breaks plain text into lines at punctuation or at blanks and paints them one by one, in place of
 * QLabel's own wrapping. breakLines first splits at the text's own line breaks. For each line,
 * lineEnd grows the line while it still fits, then backs up to the last place a break is allowed.
 * heightForWidth, sizeHint and paintEvent all use breakLines, so the measured height matches the
 * painted lines. Rich text, or a label that does not wrap, falls back to QLabel.
 */
#include "ui/WrapLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace {

// A line may end after one of these.
bool breaksAfter(QChar c)
{
    static const QString marks = QStringLiteral(",.!?;:/)，。！？；：、）》」』");
    return c.isSpace() || marks.contains(c);
}

// Where the line that starts at from ends (exclusive) for this width.
qsizetype lineEnd(const QString& text, qsizetype from, const QFontMetrics& metrics, int width)
{
    qsizetype fit = from + 1; // at least one character, however narrow the label
    // fit becomes the exclusive end of the longest run that fits. With 10-pixel characters and
    // width 50, it stops at 5, because six characters would take 60 pixels.
    while (fit < text.size() && metrics.horizontalAdvance(text.mid(from, fit - from + 1)) <= width)
        ++fit;
    if (fit >= text.size())
        return text.size();
    // Walks back from fit to the last place a line may end: after a break mark, or before a blank,
    // which breakLines then skips. With no such place the run is cut at fit.
    for (qsizetype end = fit; end > from; --end) {
        if (breaksAfter(text.at(end - 1)) || text.at(end).isSpace())
            return end;
    }
    return fit;
}

} // namespace

QStringList breakLines(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString flat = text;
    // Carriage returns are dropped so that "\r\n" line ends split the same way "\n" does.
    flat.remove(u'\r');
    for (const QString& paragraph : flat.split(u'\n')) {
        if (paragraph.isEmpty()) {
            // An empty paragraph keeps its own blank line.
            lines << QString();
            continue;
        }
        qsizetype from = 0;
        while (from < paragraph.size()) {
            const qsizetype end = lineEnd(paragraph, from, metrics, width);
            QString line = paragraph.mid(from, end - from);
            // Trailing blanks are trimmed so that right or centred alignment does not count them.
            while (line.endsWith(u' '))
                line.chop(1);
            lines << line;
            from = end;
            // A blank where the line broke is not carried to the next one.
            while (from < paragraph.size() && paragraph.at(from) == u' ')
                ++from;
        }
    }
    return lines;
}

WrapLabel::WrapLabel(QWidget* parent) : QLabel(parent)
{
    // Wrapped labels carry messages with the system's words and the user's
    // texts: shown as written, never as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

bool WrapLabel::plain() const
{
    return wordWrap() && (textFormat() == Qt::PlainText ||
                          (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text())));
}

QRect WrapLabel::textRect(const QRect& contents) const
{
    const int m = margin();
    return contents.adjusted(m, m, -m, -m);
}

int WrapLabel::heightForWidth(int width) const
{
    if (!plain())
        return QLabel::heightForWidth(width);
    const QMargins frame = contentsMargins();
    // inner is the same width that paintEvent gets from textRect(contentsRect()), so height and
    // painting break the text alike.
    const int inner = width - frame.left() - frame.right() - 2 * margin();
    const auto lines = breakLines(text(), fontMetrics(), inner).size();
    // For example, 3 lines with a line spacing of 18, a frame of 1 at top and bottom and a margin
    // of 2 give 54 + 2 + 4 = 60.
    return static_cast<int>(lines) * fontMetrics().lineSpacing() + frame.top() + frame.bottom() +
           2 * margin();
}

QSize WrapLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    // QLabel's width is kept; the height is measured for that width so it holds every broken line.
    if (plain())
        size.setHeight(heightForWidth(size.width()));
    return size;
}

void WrapLabel::paintEvent(QPaintEvent* event)
{
    if (!plain()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = textRect(contentsRect());
    const QFontMetrics metrics = fontMetrics();
    const QStringList lines = breakLines(text(), metrics, area.width());
    const int step = metrics.lineSpacing();
    const int height = static_cast<int>(lines.size()) * step;
    int top = area.top();
    // Vertical alignment places the whole block of lines within the text area.
    if (alignment() & Qt::AlignBottom)
        top = area.bottom() + 1 - height;
    else if (alignment() & Qt::AlignVCenter)
        top = area.top() + (area.height() - height) / 2;
    // Each line is drawn in its own row, one line spacing high, with the label's horizontal
    // alignment.
    const int horizontal = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString& line : lines) {
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), step),
                              horizontal | Qt::AlignTop, palette(), isEnabled(), line,
                              foregroundRole());
        top += step;
    }
}
