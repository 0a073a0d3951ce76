// The real open-file dialog behind Dialogs::ShowOpenDialog, offscreen: a
// chosen file comes back as its full path, cancelling gives "", a name
// that does not exist is refused by the dialog itself, and "*.*" lists
// every file, also those without a dot.

#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

// Acts as the user through a 20 ms timer whose slot does one step per tick. ShowOpenDialog blocks
// in the dialog's own event loop until the dialog closes.
class TestOpenDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters();
    void choose_data();
    void choose();
    void typesAndColumns();
};

void TestOpenDialog::filters()
{
    // A filter is a description and its patterns joined by NUL characters. "*.*" comes back as
    // "*", so names without a dot match too.
    const QString filter = u"所有文件(*.*)"_s + QChar(0) + u"*.*"_s;
    QCOMPARE(Dialogs::openDialogFilters(filter), QStringList{u"所有文件(*.*) (*)"_s});
    // Patterns separated by ';' are joined with spaces, and the closing double NUL adds no empty
    // filter: two pairs give exactly two entries.
    const QString two = u"文本(*.txt)"_s + QChar(0) + u"*.txt;*.log"_s + QChar(0) + u"程序"_s +
                        QChar(0) + u"*.exe"_s + QChar(0) + QChar(0);
    QCOMPARE(Dialogs::openDialogFilters(two),
             (QStringList{u"文本(*.txt) (*.txt *.log)"_s, u"程序 (*.exe)"_s}));
}

void TestOpenDialog::choose_data()
{
    QTest::addColumn<QString>("typed"); // "": cancel
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("a file without a dot") << "run me" << false << true;
    QTest::newRow("cancel") << "" << false << false;
    // The dialog answers a name that does not exist with its own message box. The row then
    // cancels, so nothing comes back.
    QTest::newRow("a name that does not exist, then cancel") << "nothing here" << true << false;
}

void TestOpenDialog::choose()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(bool, chosen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"run me"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    // The user, one step each time the event loop comes round.
    QStringList seen;
    // Set once the name is typed. When the dialog is active again after the refusal box, the user
    // cancels instead of typing again.
    bool typedOnce = false;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&] {
        // The refusal box sits modal over the file dialog, so the active modal widget tells which
        // step comes next.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << u"refused"_s;
            box->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (seen.isEmpty()) {
                seen << dialog->windowTitle();
                QCOMPARE(dialog->nameFilters(), QStringList{u"所有文件(*.*) (*)"_s});
                // ExistingFile is the mode in which the dialog itself turns away a name that does
                // not exist.
                QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            }
            if (typed.isEmpty() || typedOnce) {
                dialog->reject();
                return;
            }
            typedOnce = true;
            dialog->setDirectory(dir.path());
            // The bare name goes into the widget dialog's file name box and is resolved against
            // the folder set just before.
            dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(typed);
            // Queued, so accept runs from the event loop after this step returns rather than from
            // inside the timer's slot.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    user.start();
    const QString result =
        Dialogs::ShowOpenDialog(nullptr, u"打开程序"_s, u"所有文件(*.*)"_s + QChar(0) + u"*.*"_s);
    user.stop();
    QCOMPARE(seen.value(0), u"打开程序"_s);
    QCOMPARE(seen.contains(u"refused"_s), refused);
    // A chosen file comes back as the same full path that dir.filePath built.
    QCOMPARE(result, chosen ? file : QString());
}

void TestOpenDialog::typesAndColumns()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder, a file with an extension and one without, so the type column has three kinds to
    // show.
    QVERIFY(QDir(dir.path()).mkdir(u"常用程序"_s));
    for (const QString& name : {u"说明.txt"_s, u"run me"_s}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
    }
    // Owner execute permission marks the dot-less file as a program, for which the expected type
    // is "程序".
    QVERIFY(QFile::setPermissions(dir.filePath(u"run me"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The dialog as the user first sees it, once the folder has loaded.
    QStringList types;
    QString cut;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* view = dialog->findChild<QTreeView*>(u"treeView"_s);
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!view || !model)
            return;
        // Navigates first and measures on a later tick, once the dialog shows the temporary
        // folder.
        if (dialog->directory().absolutePath() != QDir(dir.path()).absolutePath()) {
            dialog->setDirectory(dir.path());
            return;
        }
        const QModelIndex folder = model->index(dir.path());
        // The model fills its rows in the background, so all three entries must be loaded and the
        // view shown before anything is read.
        if (model->rowCount(folder) < 3 || !view->isVisible())
            return;
        // Column 2 of the file system model is its type column.
        for (const QString& name : {u"常用程序"_s, u"说明.txt"_s, u"run me"_s})
            types << model->index(dir.filePath(name), 2).data().toString();
        // Every cell and every heading fits its column.
        for (int column = 0; column < 4; ++column) {
            const QString heading = model->headerData(column, Qt::Horizontal).toString();
            // Headings are measured in the header's font and cells in the view's. A column must be
            // at least as wide as the widest of both.
            int widest = view->header()->fontMetrics().horizontalAdvance(heading);
            for (int row = 0; row < model->rowCount(folder); ++row) {
                const QString text = model->index(row, column, folder).data().toString();
                widest = std::max(widest, view->fontMetrics().horizontalAdvance(text));
            }
            if (view->header()->sectionSize(column) < widest)
                cut += heading + u' ';
        }
        // Rejecting closes the dialog so that ShowOpenDialog returns after one measurement.
        dialog->reject();
    });
    user.start();
    Dialogs::ShowOpenDialog(nullptr, u"打开程序"_s, u"所有文件(*.*)"_s + QChar(0) + u"*.*"_s);
    user.stop();
    QCOMPARE(types, (QStringList{u"文件夹"_s, u"TXT 文件"_s, u"程序"_s}));
    QVERIFY2(cut.isEmpty(), qPrintable(u"cut: "_s + cut));
}

QTEST_MAIN(TestOpenDialog)
#include "tst_opendialog.moc"
