#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// Balloons one after the other. The tray shows one balloon at a time and a
// new one replaces the one on screen, so at start-up "程序已启动" would be
// gone before anyone read it. Each balloon stays at least a while before
// the next one that waited comes; a balloon that is already up or waiting
// is not asked for twice.
class BalloonQueue : public QObject {
    Q_OBJECT
public:
    struct Balloon {
        QString title;
        QString text;
        int icon = 0;
        bool critical = false;
        bool operator==(const Balloon&) const = default;
    };
    using Show = std::function<void(const Balloon&)>;

    BalloonQueue(int minShowMs, Show show, QObject* parent = nullptr);

    void add(const Balloon& balloon);
    // The user clicked the balloon: the next one may come now.
    void next();
    // The tray icon is going: nothing more is shown.
    void clear();

private:
    void showNext();

    Show m_show;
    QTimer* m_timer = nullptr;
    Balloon m_current;
    QList<Balloon> m_waiting;
};
