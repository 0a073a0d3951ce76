#include "about/ReadMe.h"

#include "about/texts.h"
#include "platform/Shell.h"
#include "ui/AppFiles.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ReadMe {

namespace {

// A desktop without a registered text viewer (a bare window manager, a
// minimal install) would leave "软件说明" doing nothing at all.
QWidget* showOwnWindow(const QString& path)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == WindowName && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return w;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Not modal and parentless: it is read beside the program's windows and
    // stays when the main window goes to the tray. A dialog, so Esc closes
    // it as its close box does.
    auto* window =
        new QDialog(nullptr, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    window->setObjectName(WindowName);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(AboutText::ReadMeTitle);
    auto* text = new QPlainTextEdit(window);
    text->setObjectName(QStringLiteral("ReadMeText"));
    text->setReadOnly(true);
    text->setAccessibleName(AboutText::ReadMeTitle);
    text->setPlainText(QString::fromUtf8(file.readAll()));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    // Room for the longest line of the read-me without wrapping, in the
    // font the user has, within most of the screen.
    const QFontMetrics metrics(text->font());
    int widest = 0;
    for (const QString& line : text->toPlainText().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    QSize size(widest + metrics.averageCharWidth() * 4 +
                   text->verticalScrollBar()->sizeHint().width(),
               metrics.lineSpacing() * 30);
    if (const QScreen* screen = window->screen())
        size = size.boundedTo(screen->availableSize() * 4 / 5);
    window->resize(size);
    window->show();
    return window;
}

} // namespace

QString path()
{
    return AppFiles::asset(FileName);
}

QWidget* open(Shell& shell, const QString& path)
{
    // Read-only or hidden does not matter; it only has to be a file.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    if (shell.open(path))
        return nullptr;
    return showOwnWindow(path);
}

} // namespace ReadMe
