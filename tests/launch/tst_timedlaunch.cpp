// What the timed launch opens when its time has come, with a recording
// shell and real files in a temporary folder: programs started directly in
// their own folder, documents opened, the slot order, the placeholder and
// empty slots passed over, missing files named and left alone, and paths
// that a shell would take apart reaching the shell whole.

#include "FakePlatform.h"
#include "launch/TimedLaunch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Fixture {
    Fixture() { QVERIFY(dir.isValid()); }
    // A file in the temporary folder; a program when executable.
    QString file(const QString& name, bool executable = false)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(path));
        f.write("#!/bin/sh\n");
        f.close();
        QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            perms |= QFileDevice::ExeOwner;
        f.setPermissions(perms);
        return path;
    }

    QTemporaryDir dir;
    FakePlatform p;
    TimedLaunch launch{p.clock, p.shell};
};

} // namespace

class TestTimedLaunch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensInSlotOrder();
    void startFailureOpensInstead();
    void hostilePaths_data();
    void hostilePaths();
};

void TestTimedLaunch::opensInSlotOrder()
{
    Fixture f;
    const QString program = f.file(u"tool"_s, true);
    const QString document = f.file(u"notes.txt"_s);
    const QString gone = f.dir.filePath(u"deleted.exe"_s);
    f.launch.setRunPath(1, document);
    f.launch.setRunPath(2, u"点击添加添加程序路径..."_s);
    f.launch.setRunPath(3, gone);
    f.launch.setRunPath(4, program);

    QCOMPARE(f.launch.launch(), QStringList{gone});
    QCOMPARE(f.p.shell.opened, QStringList{document});
    QCOMPARE(f.p.shell.started.size(), 1);
    QCOMPARE(f.p.shell.started[0].program, program);
    QCOMPARE(f.p.shell.started[0].arguments, QStringList{});
    QCOMPARE(f.p.shell.started[0].workingDirectory, f.dir.path());

    // Empty slots, a folder, and nothing else.
    Fixture g;
    g.launch.setRunPath(2, g.dir.path());
    QCOMPARE(g.launch.launch(), QStringList{g.dir.path()});
    QVERIFY(g.p.shell.opened.isEmpty() && g.p.shell.started.isEmpty());
}

void TestTimedLaunch::startFailureOpensInstead()
{
    // A document with the execute bit, as on a USB stick: it cannot be
    // started, so its application opens it.
    Fixture f;
    const QString document = f.file(u"report.pdf"_s, true);
    f.p.shell.result = false;
    f.launch.setRunPath(1, document);
    QVERIFY(f.launch.launch().isEmpty());
    QCOMPARE(f.p.shell.started.size(), 1);
    QCOMPARE(f.p.shell.opened, QStringList{document});
}

void TestTimedLaunch::hostilePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    for (const bool exe : {true, false}) {
        const char* kind = exe ? "program" : "document";
        auto row = [&](const char* what, const QString& name) {
            QTest::addRow("%s: %s", kind, what) << name << exe;
        };
        row("blanks", u"my tool  v2"_s);
        row("quotes", u"say \"hi\" 'there'"_s);
        row("semicolon", u"a;rm -rf ~"_s);
        row("command substitution", u"$(reboot)`id`"_s);
        row("leading dash", u"-rf"_s);
        row("ampersand and pipe", u"a & b | c"_s);
        row("Chinese and a newline", u"程序\n第二行"_s);
    }
}

void TestTimedLaunch::hostilePaths()
{
    QFETCH(QString, name);
    QFETCH(bool, executable);
    Fixture f;
    const QString path = f.file(name, executable);
    f.launch.setRunPath(1, path);
    QVERIFY(f.launch.launch().isEmpty());
    if (executable) {
        QCOMPARE(f.p.shell.started.size(), 1);
        QCOMPARE(f.p.shell.started[0].program, path);
        QCOMPARE(f.p.shell.started[0].arguments, QStringList{});
        QVERIFY(f.p.shell.opened.isEmpty());
    } else {
        QCOMPARE(f.p.shell.opened, QStringList{path});
        QVERIFY(f.p.shell.started.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestTimedLaunch)
#include "tst_timedlaunch.moc"
