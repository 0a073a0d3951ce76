// Qt's own texts once the program has loaded Qt's Chinese translations: the
// buttons of a message box, the menu of a text box, the labels of the
// open-file dialog. Whatever the desktop's language, they are Chinese.

#include "ui/QtChinese.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList menuTexts(QLineEdit& edit)
{
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0); // without the shortcut
    }
    return texts;
}

QStringList fileDialogLabels()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return {dialog.labelText(QFileDialog::LookIn), dialog.labelText(QFileDialog::FileName),
            dialog.labelText(QFileDialog::Accept), dialog.labelText(QFileDialog::Reject)};
}

QStringList boxButtons()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
    return {box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Cancel)->text(),
            box.button(QMessageBox::Close)->text()};
}

} // namespace

class TestQtChinese : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void texts_data();
    void texts();

private:
    QStringList m_english;
};

void TestQtChinese::initTestCase()
{
    // The test's own language is English, as on many desktops.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY2(installQtChinese(*qApp), "Qt's Chinese translations are not installed "
                                      "(qt6-translations-l10n)");
}

void TestQtChinese::texts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("chinese");
    QLineEdit edit(u"some text"_s);
    QTest::newRow("message box buttons")
        << boxButtons() << QStringList{u"确定"_s, u"取消"_s, u"关闭"_s};
    QTest::newRow("text box menu")
        << menuTexts(edit)
        << QStringList{u"撤消(&U)"_s, u"重做(&R)"_s, u"剪切(&T)"_s, u"复制(&C)"_s,
                       u"粘贴(&P)"_s, u"删除"_s,     u"全选"_s};
    QTest::newRow("open-file dialog")
        << fileDialogLabels()
        << QStringList{u"查找范围："_s, u"文件名称(&N)："_s, u"打开(&O)"_s, u"取消"_s};
}

void TestQtChinese::texts()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, chinese);
    QCOMPARE(texts, chinese);
}

QTEST_MAIN(TestQtChinese)
#include "tst_qtchinese.moc"
