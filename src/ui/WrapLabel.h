#pragma once

#include <QLabel>
#include <QStringList>

class QFontMetrics;

// A word-wrapped label whose lines break where a Chinese reader expects:
// after punctuation or at a blank, never inside a word such as "选择" or
// "字母". Only a run with no such place that is wider than the label is
// broken where it must be. text() is the text as given.
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool plain() const;
    QRect textRect(const QRect& contents) const;
};

// The lines of text (which may hold line breaks of its own) at this width.
QStringList breakLines(const QString& text, const QFontMetrics& metrics, int width);
