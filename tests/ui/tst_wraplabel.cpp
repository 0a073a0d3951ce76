// Where WrapLabel breaks its lines: after punctuation or at a blank, never
// inside a word, and anywhere only when a run has no such place.

#include "ui/WrapLabel.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWrapLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void breakLines_data();
    void breakLines();
};

void TestWrapLabel::breakLines_data()
{
    // The width is that of a piece of the text, so the cases hold in any
    // font: Qt's own wrapping would break right after that piece.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthOf");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("after the comma, not inside 选择")
        << u"说明:\n\n设置时段关机后,将在某个时段无法正常使用您的电脑,请慎重选择！"_s
        << u"设置时段关机后,将在某个时段无法正常使用您的电脑,请慎重选"_s
        << QStringList{u"说明:"_s, QString(), u"设置时段关机后,将在某个时段无法正常使用您的电脑,"_s,
                       u"请慎重选择！"_s};
    QTest::newRow("after the slash, not inside 字母; no blank carried over")
        << u"快捷键支持 Alt/Ctrl/Shift/Win + 数字键1-9/字母A-Z,不要设置错了哦！ "_s
        << u"快捷键支持 Alt/Ctrl/Shift/Win + 数字键1-9/字"_s
        << QStringList{u"快捷键支持 Alt/Ctrl/Shift/Win + 数字键1-9/"_s,
                       u"字母A-Z,不要设置错了哦！"_s};
    QTest::newRow("at a blank") << u"Alt + Shift"_s << u"Alt + Sh"_s
                                << QStringList{u"Alt +"_s, u"Shift"_s};
    QTest::newRow("Windows line ends") << u"消息提醒:\r\n\r\n开会"_s << u"消息提醒:"_s
                                       << QStringList{u"消息提醒:"_s, QString(), u"开会"_s};
    QTest::newRow("no place to break: where it must")
        << u"一二三四五六"_s << u"一二三"_s << QStringList{u"一二三"_s, u"四五六"_s};
    QTest::newRow("narrower than a character: one a line")
        << u"一二"_s << QString() << QStringList{u"一"_s, u"二"_s};
    QTest::newRow("fits") << u"请慎重选择！"_s << u"请慎重选择！"_s
                          << QStringList{u"请慎重选择！"_s};
}

void TestWrapLabel::breakLines()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(QStringList, lines);
    const QFontMetrics metrics(QApplication::font());
    QCOMPARE(::breakLines(text, metrics, metrics.horizontalAdvance(widthOf)), lines);
}

QTEST_MAIN(TestWrapLabel)
#include "tst_wraplabel.moc"
