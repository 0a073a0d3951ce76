// Balloons one after the other, on the real timer: the first at once, the
// next when the first has stayed its while or was clicked away, none twice.

#include "ui/BalloonQueue.h"

#include <QElapsedTimer>
#include <QTest>

using Balloon = BalloonQueue::Balloon;

namespace {

constexpr int kMinShowMs = 300;

struct Queue {
    Queue()
        : queue(kMinShowMs, [this](const Balloon& b) {
              shown << b.text;
              at << clock.elapsed();
          })
    {
        clock.start();
    }
    void add(const char* text, int icon = 1)
    {
        queue.add({QStringLiteral("提示"), QString::fromUtf8(text), icon});
    }

    QElapsedTimer clock;
    QStringList shown;
    QList<qint64> at;
    BalloonQueue queue;
};

} // namespace

class TstBalloonQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneAfterTheOther();
    void clickedAwayBringsTheNext();
    void afterAQuietWhileAtOnce();
    void clearDropsTheWaiting();
};

void TstBalloonQueue::oneAfterTheOther()
{
    // As at start-up: the program's greeting, then what went wrong with a
    // hotkey. Repeats of what is up or waiting are dropped.
    Queue q;
    q.add("程序已启动,双击打开程序,谢谢使用！");
    q.add("快捷键 Ctrl+1 无法使用,已被本程序的(1)主程序热键占用！");
    q.add("程序已启动,双击打开程序,谢谢使用！");
    q.add("快捷键 Ctrl+1 无法使用,已被本程序的(1)主程序热键占用！");
    q.add("快捷键 Alt+Z 无法使用,可能已被其他程序占用！");
    QCOMPARE(q.shown, QStringList{QStringLiteral("程序已启动,双击打开程序,谢谢使用！")});
    QTRY_COMPARE_WITH_TIMEOUT(q.shown.size(), 3, 3000);
    QCOMPARE(q.shown.mid(1),
             (QStringList{QStringLiteral("快捷键 Ctrl+1 无法使用,已被本程序的(1)主程序热键占用！"),
                          QStringLiteral("快捷键 Alt+Z 无法使用,可能已被其他程序占用！")}));
    QVERIFY2(q.at[1] - q.at[0] >= kMinShowMs - 20, qPrintable(QString::number(q.at[1] - q.at[0])));
    QVERIFY(q.at[2] - q.at[1] >= kMinShowMs - 20);
    QTest::qWait(2 * kMinShowMs);
    QCOMPARE(q.shown.size(), 3);
}

void TstBalloonQueue::clickedAwayBringsTheNext()
{
    Queue q;
    q.add("一");
    q.add("二");
    q.queue.next();
    QCOMPARE(q.shown, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    // The same text with another icon is another balloon.
    q.add("二", 4);
    q.queue.next();
    QCOMPARE(q.shown.size(), 3);
    // Nothing waits: a click changes nothing, and the next comes at once.
    q.queue.next();
    q.add("三");
    QCOMPARE(q.shown.last(), QStringLiteral("三"));
}

void TstBalloonQueue::afterAQuietWhileAtOnce()
{
    Queue q;
    q.add("一");
    QTest::qWait(kMinShowMs + 100);
    q.add("一");
    q.add("二");
    QCOMPARE(q.shown, (QStringList{QStringLiteral("一"), QStringLiteral("一")}));
    QTRY_COMPARE_WITH_TIMEOUT(q.shown.size(), 3, 2000);
}

void TstBalloonQueue::clearDropsTheWaiting()
{
    Queue q;
    q.add("一");
    q.add("二");
    q.queue.clear();
    QTest::qWait(2 * kMinShowMs);
    QCOMPARE(q.shown, QStringList{QStringLiteral("一")});
}

QTEST_GUILESS_MAIN(TstBalloonQueue)
#include "tst_balloonqueue.moc"
