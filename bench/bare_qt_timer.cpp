// The floor under the idle figures: a Qt program on the X desktop that does
// nothing, or wakes every N ms when given N (50: as the period checker
// used to). Run by idle_probe.sh and wakeups.sh beside the app.
#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int interval = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {});
    if (interval > 0)
        timer.start(interval);
    return QApplication::exec();
}
