// The real open-file dialog behind Dialogs::ShowOpenDialog, offscreen: a
// chosen file comes back as its full path, cancelling gives "", a name
// that does not exist is refused by the dialog itself, and "*.*" lists
// every file, also those without a dot.

#include "ui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestOpenDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters();
    void choose_data();
    void choose();
};

void TestOpenDialog::filters()
{
    const QString filter = u"所有文件(*.*)"_s + QChar(0) + u"*.*"_s;
    QCOMPARE(Dialogs::openDialogFilters(filter), QStringList{u"所有文件(*.*) (*)"_s});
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
    bool typedOnce = false;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << u"refused"_s;
            box->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (seen.isEmpty()) {
                seen << dialog->windowTitle();
                QCOMPARE(dialog->nameFilters(), QStringList{u"所有文件(*.*) (*)"_s});
                QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            }
            if (typed.isEmpty() || typedOnce) {
                dialog->reject();
                return;
            }
            typedOnce = true;
            dialog->setDirectory(dir.path());
            dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(typed);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    user.start();
    const QString result =
        Dialogs::ShowOpenDialog(nullptr, u"打开程序"_s, u"所有文件(*.*)"_s + QChar(0) + u"*.*"_s);
    user.stop();
    QCOMPARE(seen.value(0), u"打开程序"_s);
    QCOMPARE(seen.contains(u"refused"_s), refused);
    QCOMPARE(result, chosen ? file : QString());
}

QTEST_MAIN(TestOpenDialog)
#include "tst_opendialog.moc"
