// The about box: its texts, colours and places, the two links, the support
// offer and its answer; the main window's ways to it, the read-me entry and
// the notice label on the bottom line.

#include "DialogAnswers.h"
#include "MainWindowFixture.h"
#include "TempXdg.h"
#include "about/Contact.h"
#include "about/FrmAbout.h"
#include "about/ReadMe.h"
#include "notices/NoticeFiles.h"
#include "notices/Notices.h"
#include "settings/KeyLayout.h"
#include "ui/ClickLabel.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString kStartPage = QStringLiteral("Start Page");

struct About {
    About()
    {
        box = new FrmAbout(fp.shell, reg);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        alive = box;
    }
    ~About() { delete alive.data(); }
    template <class W = QLabel> W* child(const char* name)
    {
        return box->findChild<W*>(QLatin1String(name));
    }
    void click(const char* name)
    {
        QWidget* w = child<QWidget>(name);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    QString startPage()
    {
        return reg.RegReadString(Registry::CurrentUser, Key::BrowserMain, kStartPage);
    }

    FakePlatform fp;
    ModReg reg{fp.registry, fp.codePage};
    DialogAnswers answers;
    FrmAbout* box = nullptr;
    // Gone once the box has closed.
    QPointer<FrmAbout> alive;
};

} // namespace

Q_DECLARE_METATYPE(Dialogs::Answer)

class TestFrmAbout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void window();
    void controls_data();
    void controls();
    void links();
    void supportOffer_data();
    void supportOffer();
    void okCloses();
    void enterNeverAgrees();
    void readMe();
    void readMeWithoutViewer();
    void mainWindowOpensIt();
    void noticeLabel();
};

void TestFrmAbout::window()
{
    About a;
    QCOMPARE(a.box->windowTitle(), QStringLiteral("关于本软件"));
    QCOMPARE(a.box->size(), QSize(422, 208));
    QCOMPARE(a.box->minimumSize(), a.box->maximumSize());
    const Qt::WindowFlags flags = a.box->windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE((flags & Qt::WindowType_Mask), Qt::Window);
    // Our banner, at its size.
    const QPixmap banner = a.child("Image1")->pixmap();
    QCOMPARE(banner.deviceIndependentSize().toSize(), QSize(210, 72));
    QCOMPARE(a.child("Image1")->geometry(), QRect(8, 8, 210, 72));
}

void TestFrmAbout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QPoint>("place");

    const QColor green(0, 192, 0), blue(0, 0, 255), black(0, 0, 0);
    QTest::newRow("product and version")
        << "Label1_6" << QStringLiteral("岚拓关机助手 v" LANTOSHUT_VERSION) << blue
        << QPoint(224, 16);
    QTest::newRow("support chat") << "Label1_5"
                                  << QStringLiteral("客服QQ:") + Contact::supportChat() << green
                                  << QPoint(224, 40);
    QTest::newRow("e-mail") << "Label5" << QStringLiteral("Email:") + Contact::email() << green
                            << QPoint(224, 56);
    QTest::newRow("web site, as people read it")
        << "Label4" << QStringLiteral("点击访问:www.lantoshut.example") << green << QPoint(224, 72);
    QTest::newRow("note") << "Label2"
                          << QStringLiteral("本软件是一款免费的定时工具，如果您在使用过程中有什么"
                                            "问题或有什么好的建议请及时联系我们。我们将会及时修"
                                            "改，更新！")
                          << black << QPoint(8, 106);
    QTest::newRow("chat groups") << "Label1_0"
                                 << QStringLiteral("官方扣扣群号:") + Contact::chatGroups() << green
                                 << QPoint(216, 144);
}

void TestFrmAbout::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(QPoint, place);

    About a;
    QLabel* label = a.child(name.toLatin1().constData());
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->palette().color(label->foregroundRole()), colour);
    QCOMPARE(label->pos(), place);
    // The whole text fits the window.
    QVERIFY(label->geometry().right() < a.box->width());
    QVERIFY(label->wordWrap() || label->fontMetrics().horizontalAdvance(text) <= label->width());
}

void TestFrmAbout::links()
{
    About a;
    for (const char* name : {"Label4", "Label5"})
        QCOMPARE(a.child(name)->cursor().shape(), Qt::PointingHandCursor);
    a.click("Label4");
    a.click("Label5");
    QCOMPARE(a.fp.shell.opened,
             (QStringList{Contact::webSite(), QStringLiteral("mailto:") + Contact::email()}));
    // The samples the build uses unless a distributor sets its own.
    QCOMPARE(Contact::webSite(), QStringLiteral("https://www.lantoshut.example/"));
    QCOMPARE(Contact::email(), QStringLiteral("help@lantoshut.example"));
    QVERIFY(Contact::supportChat().contains(QStringLiteral("示例")));
    QVERIFY(Contact::chatGroups().contains(QStringLiteral("示例")));
}

void TestFrmAbout::supportOffer_data()
{
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("OK sets the start page") << Dialogs::Answer::Ok << true;
    QTest::newRow("Cancel (or the close box) leaves it") << Dialogs::Answer::Cancel << false;
}

void TestFrmAbout::supportOffer()
{
    QFETCH(Dialogs::Answer, answer);
    QFETCH(bool, written);

    About a;
    a.answers.next << answer;
    a.click("Command2");
    QCOMPARE(a.answers.asked.size(), 1);
    const Dialogs::Request& asked = a.answers.asked.first();
    QCOMPARE(asked.title, QStringLiteral("提示!"));
    QCOMPARE(
        asked.text,
        QStringLiteral(
            " 是否设置2345专业网址导航为您浏览器的首页！点击确定支持我们，取消不修改，谢谢！"));
    QCOMPARE(asked.icon, Dialogs::Icon::None);
    QCOMPARE(asked.buttons, Dialogs::Buttons::OkCancel);
    QCOMPARE(a.startPage(), written ? Contact::sponsorPage() : QString());
    QVERIFY(Contact::sponsorPage().startsWith(QStringLiteral("https://")));
    QVERIFY(a.alive);
}

void TestFrmAbout::okCloses()
{
    About a;
    QCOMPARE(a.child<QPushButton>("Command1")->text(), QStringLiteral("确定"));
    QCOMPARE(a.child<QPushButton>("Command2")->text(), QStringLiteral("支持我们请点击这里"));
    a.click("Command1");
    QTRY_VERIFY(!a.alive);
}

void TestFrmAbout::enterNeverAgrees()
{
    // With the real boxes: Enter on the box as it opens closes it, and
    // Enter on the offer's question keeps the browser's start page.
    About a;
    Dialogs::setHandler(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(a.box));
    QCOMPARE(QApplication::focusWidget(), a.child<QPushButton>("Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!a.alive);

    About again;
    Dialogs::setHandler(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(again.box));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* offer = again.child<QPushButton>("Command2");
    QTRY_COMPARE(QApplication::focusWidget(), offer);
    QString focusedInQuestion;
    QTimer::singleShot(0, [&] {
        QWidget* question = QApplication::activeModalWidget();
        if (!question || !QTest::qWaitForWindowActive(question))
            return;
        if (QWidget* focus = question->focusWidget())
            focusedInQuestion = focus->property("text").toString();
        QTest::keyClick(question, Qt::Key_Return);
    });
    QTest::keyClick(offer, Qt::Key_Return);
    QCOMPARE(focusedInQuestion, QStringLiteral("取消"));
    QCOMPARE(again.startPage(), QString());
    QVERIFY(again.alive);
}

void TestFrmAbout::readMe()
{
    RecordingShell shell;
    QTemporaryDir dir;
    const QString path = dir.filePath(ReadMe::FileName);
    ReadMe::open(shell, path);
    QVERIFY(shell.opened.isEmpty());

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("read me\n");
    file.close();
    // Read-only is no reason to leave it closed.
    QVERIFY(file.setPermissions(QFile::ReadOwner));
    ReadMe::open(shell, path);
    QCOMPARE(shell.opened, QStringList{path});

    // A folder of that name is no read-me.
    ReadMe::open(shell, dir.path());
    QCOMPARE(shell.opened.size(), 1);
}

void TestFrmAbout::readMeWithoutViewer()
{
    // The desktop has no viewer for text files: our own window shows it.
    RecordingShell shell;
    shell.result = false;
    QTemporaryDir dir;
    const QString path = dir.filePath(ReadMe::FileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("岚拓关机助手\n<b>不是粗体</b>\n");
    file.close();

    QPointer<QWidget> window = ReadMe::open(shell, path);
    QCOMPARE(shell.opened, QStringList{path});
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("软件说明"));
    auto* text = window->findChild<QPlainTextEdit*>();
    QVERIFY(text);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->toPlainText(), QStringLiteral("岚拓关机助手\n<b>不是粗体</b>\n"));
    // Typing changes nothing.
    QTest::keyClicks(text, QStringLiteral("abc"));
    QCOMPARE(text->toPlainText(), QStringLiteral("岚拓关机助手\n<b>不是粗体</b>\n"));

    // Asked again while it is open: the same window, not a second one.
    QCOMPARE(ReadMe::open(shell, path), window.data());

    // Esc closes it as the close box does.
    QTest::keyClick(text, Qt::Key_Escape);
    QTRY_VERIFY(!window);
}

void TestFrmAbout::mainWindowOpensIt()
{
    TempXdg xdg;
    MainWindowFixture f(QTime(10, 0));
    f.window().load();
    const auto boxes = [] {
        QList<FrmAbout*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<FrmAbout*>(w); box && box->isVisible())
                found << box;
        }
        return found;
    };
    f.window().menus().item(QStringLiteral("MnuAbout"))->trigger();
    QCOMPARE(boxes().size(), 1);
    f.window().menus().item(QStringLiteral("MmnuAbout"))->trigger();
    QCOMPARE(boxes().size(), 1);
    boxes().constFirst()->close();
    QTRY_COMPARE(boxes().size(), 0);
    f.p.hotkeys.fire(8);
    QCOMPARE(boxes().size(), 1);

    // "软件说明" opens the read-me where the program finds it, and nothing
    // when it finds none.
    f.window().menus().item(QStringLiteral("MnuCome"))->trigger();
    const QString readMe = ReadMe::path();
    QCOMPARE(f.p.shell.opened, readMe.isEmpty() ? QStringList() : QStringList{readMe});
}

void TestFrmAbout::noticeLabel()
{
    TempXdg xdg;
    MainWindowFixture f(QTime(10, 0));
    auto* label = f.child<ClickLabel>(QStringLiteral("LblEdition"));
    QCOMPARE(label->text(), QStringLiteral("感谢您使用本软件！"));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    // A click before any notice opens nothing.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(f.p.shell.opened.isEmpty());

    QVERIFY(NoticeFiles::replace(f.window().notices().textsPath(),
                                 f.p.codePage.fromUnicode(QStringLiteral("新版本已发布\r\n"))));
    QVERIFY(NoticeFiles::replace(f.window().notices().linksPath(), "https://a.example/new\r\n"));
    // The real TmrDdd, started with the window, shows the line.
    auto* tmrDdd = f.window().findChild<QTimer*>(QStringLiteral("TmrDdd"));
    QVERIFY(tmrDdd->isActive());
    tmrDdd->setInterval(50);
    QTRY_COMPARE(label->text(), QStringLiteral("新版本已发布"));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.p.shell.opened, QStringList{QStringLiteral("https://a.example/new")});
}

QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
