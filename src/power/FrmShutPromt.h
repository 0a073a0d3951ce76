#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QTimer;
class Sound;

namespace Ui {
class FrmShutPromt;
}

// The small card that slides up at the bottom right of the screen with a
// sound: 30 seconds before a timed power action (counting the seconds down,
// with a button that cancels the action) and for a due reminder. Only the
// white of its picture is see-through. The card never runs the action; the
// countdown of the timed power action does.
class FrmShutPromt : public QWidget {
    Q_OBJECT
public:
    // actionText gives the wording of the pending action (ShutActionText)
    // each time the count is shown. Creating the card plays the alert.
    FrmShutPromt(Sound& sound, std::function<QString()> actionText, QWidget* parent = nullptr);
    ~FrmShutPromt() override;

    // The main countdown stepped to 30: the first warning text, the cancel
    // button, and the card's own count (which goes on if it already runs).
    void showWarning();
    // A due reminder: its message and "我知道啦". A running warning count
    // goes on and writes its text again at its next second.
    void showReminder(const QString& message);

    int warnSeconds() const { return m_warnSeconds; }
    // Whether the card shows a warning, so that its button cancels.
    bool isWarning() const { return m_warning; }

Q_SIGNALS:
    // Command1 while warning: the timed power action is to be cancelled.
    void cancelRequested();
    // Image3: the user wants the whole program to end.
    void exitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void slideStep();
    void countDown();
    void setCardName(const QString& name);
    // Label2's text, in the largest type that shows all of it.
    void setMessage(const QString& text);
    void startDrag(const QPointF& globalPos);
    void drag(QMouseEvent* event);

    std::unique_ptr<Ui::FrmShutPromt> m_ui;
    Sound& m_sound;
    std::function<QString()> m_actionText;
    QPixmap m_background;
    QTimer* m_timer1 = nullptr; // slide-in
    QTimer* m_timer2 = nullptr; // last seconds
    QScrollArea* m_scroll = nullptr;
    int m_messagePoints = 0;
    int m_warnSeconds = 30;
    bool m_warning = false;
    double m_top = 0;
    double m_stopLine = 0;
    QPointF m_dragOffset;
};
