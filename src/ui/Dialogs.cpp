#include "ui/Dialogs.h"

#include "ui/texts.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>

namespace Dialogs {

namespace {
Handler& handler()
{
    static Handler h;
    return h;
}

OpenFileHandler& openFileHandler()
{
    static OpenFileHandler h;
    return h;
}

// What a window manager puts beside the title: the window's icon and its
// buttons, with some air. Qt allows 50 pixels, and a box with a short text
// lost the middle of its title ("查… 果").
constexpr int kTitleBarExtras = 120;

// Once the box has its icon and buttons: setting an icon lays the box out
// anew.
void makeRoomForTitle(QMessageBox& box, const QString& title)
{
    // Title bars often set the title in bold.
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarExtras;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// The file dialog's type column in our own words: Qt's translation leaves
// "Folder" in English and the system's file-type names follow the desktop's
// language, not the program's.
class ChineseFileTypes final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return AppText::FileTypeDrive;
        if (info.isDir())
            return AppText::FileTypeFolder;
        if (info.isSymLink() && !info.exists())
            return AppText::FileTypeLink;
        if (!info.suffix().isEmpty())
            return AppText::FileTypeSuffix.arg(info.suffix().toUpper());
        if (info.isExecutable())
            return AppText::FileTypeProgram;
        return AppText::FileTypeFile;
    }
};

// Size, type and date as wide as what they show, the name taking the rest:
// at the dialog's first size no column is cut.
void fitColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}
} // namespace

void setHandler(Handler h)
{
    handler() = std::move(h);
}

void setOpenFileHandler(OpenFileHandler h)
{
    openFileHandler() = std::move(h);
}

Answer show(QWidget* parent, const Request& request)
{
    if (handler())
        return handler()(request);

    QMessageBox box(parent);
    // Qt puts the program's name where a title is empty; a blank keeps it
    // empty, as it was asked to be.
    box.setWindowTitle(request.title.isEmpty() ? QStringLiteral(" ") : request.title);
    // Messages carry file names, stored texts and the system's own words:
    // shown as written, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    switch (request.icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (request.buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.setDefaultButton(QMessageBox::Yes);
        makeRoomForTitle(box, request.title);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    if (request.buttons == Buttons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        // What OK agrees to changes something outside the program (the
        // browser's start page): Enter alone never agrees.
        box.setDefaultButton(QMessageBox::Cancel);
        // Closing the box is the same as Cancel.
        return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    makeRoomForTitle(box, request.title);
    box.exec();
    return Answer::Ok;
}

void error(QWidget* parent, const QString& text)
{
    show(parent, {AppText::ErrorTitle, text, Icon::Warning, Buttons::Ok});
}

QStringList openDialogFilters(const QString& filter)
{
    const QStringList parts = filter.split(QChar(0), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // The patterns go in brackets at the end, where the dialog reads
        // them; the dialog is told to show only the description.
        filters << parts.at(i) + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

QString ShowOpenDialog(QWidget* owner, const QString& title, const QString& filter)
{
    if (openFileHandler())
        return openFileHandler()({title, filter});

    ChineseFileTypes types;
    QFileDialog dialog(owner, title);
    // Our own dialog on every desktop, so the texts, the type names and the
    // columns are the ones below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&types);
    dialog.setViewMode(QFileDialog::Detail);
    fitColumns(dialog);
    // Wide enough for the four columns of a folder of long Chinese names.
    const QFontMetrics metrics(dialog.font());
    dialog.resize(
        dialog.sizeHint().expandedTo(QSize(metrics.height() * 42, metrics.height() * 26)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists: the dialog itself refuses any other name.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = openDialogFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.constFirst()).absoluteFilePath();
}

} // namespace Dialogs
