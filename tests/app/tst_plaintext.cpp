// Text we did not write is shown as written: every label of every window is
// plain text, a notice line that looks like markup reaches the main window's
// ticker letter for letter, an image it names is never loaded, and a message
// box shows its text the same way.

#include "EveryWindow.h"
#include "MainWindowFixture.h"
#include "TempXdg.h"
#include "notices/NoticeFiles.h"
#include "notices/Notices.h"
#include "power/FrmShutPromt.h"
#include "ui/ClickLabel.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const QStringList& kMenuItems = EveryWindow::menuItems;
const QStringList& kWindows = EveryWindow::classNames;

// Resident memory of this process in bytes, or -1 where it cannot be read.
qint64 residentBytes()
{
#ifdef Q_OS_LINUX
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
#else
    return -1;
#endif
}

// While it lives, the process may not grow by more than LIMIT bytes of
// address space: a label that started reading an endless device ends the
// test with an allocation failure instead of eating the machine's memory.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(qint64 limit)
    {
#ifdef Q_OS_LINUX
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        const qint64 size =
            statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
        rlimit cap = m_old;
        cap.rlim_cur = rlim_t(size + limit);
        if (m_old.rlim_max != RLIM_INFINITY && cap.rlim_cur > m_old.rlim_max)
            cap.rlim_cur = m_old.rlim_max;
        m_set = setrlimit(RLIMIT_AS, &cap) == 0;
#else
        Q_UNUSED(limit);
#endif
    }
    ~AddressSpaceCap()
    {
#ifdef Q_OS_LINUX
        if (m_set)
            setrlimit(RLIMIT_AS, &m_old);
#endif
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
#ifdef Q_OS_LINUX
    rlimit m_old{};
#endif
    bool m_set = false;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The main window, shown, with a notice file holding LINE; its ticker
// shows the line once tick() has put it on a short interval.
struct TickerFixture {
    explicit TickerFixture(const QString& line)
    {
        auto& notices = f.window().notices();
        [&] {
            QVERIFY(NoticeFiles::replace(notices.textsPath(),
                                         f.p.codePage.fromUnicode(line + QStringLiteral("\r\n"))));
        }();
        label = f.child<ClickLabel>(QStringLiteral("LblEdition"));
        label->installEventFilter(&painted);
        f.window().show();
    }
    void tick() { f.window().findChild<QTimer*>(QStringLiteral("TmrDdd"))->setInterval(20); }

    TempXdg xdg;
    MainWindowFixture f{QTime(10, 0)};
    ClickLabel* label = nullptr;
    PaintCounter painted;
};

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyLabelIsPlain();
    void noticeShowsLiterally_data();
    void noticeShowsLiterally();
    void noticeImageLoadsNothing();
    void messageBoxShowsLiterally();
};

void TestPlainText::everyLabelIsPlain()
{
    TempXdg xdg;
    MainWindowFixture f(QTime(10, 0));
    f.window().show();
    for (const QString& item : kMenuItems) {
        QAction* action = f.window().menus().item(item);
        QVERIFY2(action, qPrintable(item));
        action->trigger();
    }
    RecordingSound sound;
    FrmShutPromt card(sound, [] { return QStringLiteral("关闭计算机"); });
    card.show();

    QSet<QString> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        open.insert(QString::fromLatin1(w->metaObject()->className()));
    for (const QString& window : kWindows)
        QVERIFY2(open.contains(window), qPrintable(window + QStringLiteral(" did not open")));

    // Qt's own helpers (tooltips, popups) are not ours to set.
    QStringList notPlain;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label ||
            !kWindows.contains(QString::fromLatin1(w->window()->metaObject()->className())))
            continue;
        if (label->textFormat() != Qt::PlainText)
            notPlain << QString::fromLatin1(w->window()->metaObject()->className()) + u'.' +
                            label->objectName();
    }
    notPlain.sort();
    QCOMPARE(notPlain, QStringList());
}

void TestPlainText::noticeShowsLiterally_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("bold") << QStringLiteral("<b>x</b>");
    QTest::newRow("a styled span")
        << QStringLiteral("<span style=\"font-size:40pt;color:red\">新版本</span>");
    QTest::newRow("a local image") << QStringLiteral("<img src=\"/etc/hostname\">看这里");
    QTest::newRow("an entity") << QStringLiteral("A &amp; B &lt;");
}

void TestPlainText::noticeShowsLiterally()
{
    QFETCH(QString, line);
    TickerFixture t(line);
    t.tick();
    QTRY_COMPARE(t.label->text(), line);
    QCOMPARE(t.label->textFormat(), Qt::PlainText);
    // What is laid out is every character of the line: a rich-text label
    // would be as wide as "x" in bold, or a picture, or "A & B <".
    QVERIFY2(t.label->sizeHint().width() >= t.label->fontMetrics().horizontalAdvance(line),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(t.label->sizeHint().width())
                            .arg(t.label->fontMetrics().horizontalAdvance(line))));
}

void TestPlainText::noticeImageLoadsNothing()
{
    // A rich-text label reads the image a notice names, on the interface
    // thread; /dev/zero never ends, and the line stays in the notice file
    // for every later start.
    const QString line = QStringLiteral("<img src=\"/dev/zero\">");
    TickerFixture t(line);
    // The window as it starts, painted, before the ticker's first line.
    QTRY_VERIFY(t.painted.paints > 0);
    const qint64 before = residentBytes();
    AddressSpaceCap cap(512LL * 1024 * 1024);

    t.tick();
    QTRY_COMPARE(t.label->text(), line);
    // Painted with the line on it, through the event loop and once more at
    // once.
    const int paintsBefore = t.painted.paints;
    t.label->update();
    QTRY_VERIFY(t.painted.paints > paintsBefore);
    QVERIFY(!t.label->grab().isNull());
    QVERIFY(t.label->sizeHint().width() >= t.label->fontMetrics().horizontalAdvance(line));

    const qint64 after = residentBytes();
    if (before < 0 || after < 0)
        QSKIP("no /proc/self/statm here: the text was checked, the memory is not");
    QVERIFY2(after - before < 8 * 1024 * 1024,
             qPrintable(QStringLiteral("grew by %1 bytes").arg(after - before)));
}

void TestPlainText::messageBoxShowsLiterally()
{
    // The real box, no test handler: looked at while it is open, then
    // answered.
    const QString text = QStringLiteral("<b>x</b> 无法打开 <img src=\"/dev/zero\">");
    AddressSpaceCap cap(512LL * 1024 * 1024);
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        look.stop();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            format = label->textFormat();
            shown = label->text();
        }
        box->accept();
    });
    look.start();
    Dialogs::error(nullptr, text);
    QCOMPARE(shown, text);
    QCOMPARE(format, Qt::PlainText);
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
