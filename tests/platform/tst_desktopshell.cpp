// Programs the user's timed launch starts get the open-file limit the
// session gave us, not the raised one the program keeps for itself.

#include "platform/linux/DesktopShell.h"
#include "platform/linux/FileLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

class TstDesktopShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startedProgramGetsTheSessionLimit();
};

void TstDesktopShell::startedProgramGetsTheSessionLimit()
{
    rlimit files{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &files) == 0);
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max <= 600)
        QSKIP("the hard limit leaves no room to raise the soft one");
    files.rlim_cur = 600;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &files) == 0);

    FileLimit::raiseToHardLimit();
    QVERIFY(getrlimit(RLIMIT_NOFILE, &files) == 0);
    QCOMPARE(files.rlim_cur, files.rlim_max);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("limit"));
    DesktopShell shell;
    QVERIFY(shell.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("ulimit -Sn > \"$0\""), out},
                        dir.path(), Shell::WindowStyle::Normal));
    QTRY_VERIFY(QFile(out).size() > 0);
    QFile read(out);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll().trimmed(), QByteArray("600"));

    // And the program itself keeps what it raised.
    QVERIFY(getrlimit(RLIMIT_NOFILE, &files) == 0);
    QCOMPARE(files.rlim_cur, files.rlim_max);
}

QTEST_GUILESS_MAIN(TstDesktopShell)
#include "tst_desktopshell.moc"
