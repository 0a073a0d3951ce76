// The floor under the idle figures: a Qt program with nothing but a 50 ms
// timer on the X desktop, as the period checker wakes the app. Run by
// idle_probe.sh beside the app.
#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(50);
    return QApplication::exec();
}
