// snapshot: the screenshot tool that the main window's "屏幕截图" starts.

#include "platform/NativePlatform.h"
#include "tools/snapshot/SnapshotWindow.h"
#include "ui/QtChinese.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    NativePlatform::beforeApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lantoshut-snapshot"));
    // The save dialog speaks Chinese like the program that started us.
    installQtChinese(app);

    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
    if (picture.isNull()) {
        QMessageBox::warning(nullptr, QStringLiteral("错误提示"),
                             QStringLiteral("无法截取屏幕画面。"));
        return 1;
    }

    SnapshotWindow window(picture);
    QObject::connect(&window, &SnapshotWindow::accepted, &window, [&](const QPixmap& chosen) {
        QGuiApplication::clipboard()->setPixmap(chosen);
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (folder.isEmpty() || !QDir().mkpath(folder))
            folder = QDir::homePath();
        const QString suggested = QDir(folder).filePath(
            QStringLiteral("截图_%1.png")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
        window.releaseKeyboard();
        window.hide();
        const QString path = QFileDialog::getSaveFileName(
            nullptr, QStringLiteral("保存截图"), suggested, QStringLiteral("PNG 图片 (*.png)"));
        if (!path.isEmpty() && !chosen.save(path, "PNG"))
            QMessageBox::warning(nullptr, QStringLiteral("错误提示"),
                                 QStringLiteral("截图保存失败: %1").arg(path));
        window.close();
    });
    window.setGeometry(screen->geometry());
    window.showFullScreen();
    window.activateWindow();
    // Keys must reach the picture even if the window manager gives the
    // focus elsewhere; released again when the window goes.
    window.grabKeyboard();
    return QApplication::exec();
}
