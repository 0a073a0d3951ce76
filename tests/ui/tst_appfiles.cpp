// The program finds its files from its own folder: in an installed or
// unpacked tree under ../share/lantoshut and ../libexec/lantoshut, in the
// build tree beside itself; and it names what it cannot find.

#include "ui/AppFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAppFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedTree();
    void buildTree();
    void incompleteTree();

private:
    static void touch(const QString& path)
    {
        QVERIFY(QDir().mkpath(path.left(path.lastIndexOf(u'/'))));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
};

// The helper program's file name on this system ("snapshot.exe" on Windows).
const QString kSnapshot = QStringLiteral("snapshot" LANTOSHUT_EXECUTABLE_SUFFIX);

void TestAppFiles::installedTree()
{
    QTemporaryDir root;
    const QString prefix = root.path() + QStringLiteral("/unpacked/usr");
    touch(prefix + QStringLiteral("/share/lantoshut/adamant.she"));
    touch(prefix + QStringLiteral("/share/lantoshut/tixing.wav"));
    touch(prefix + u"/libexec/lantoshut/" + kSnapshot);
    // Another package's program of the same name in the shared bin folder.
    touch(prefix + u"/bin/" + kSnapshot);
    const QString bin = prefix + QStringLiteral("/bin");

    QCOMPARE(AppFiles::assetIn(bin, QStringLiteral("tixing.wav")),
             prefix + QStringLiteral("/share/lantoshut/tixing.wav"));
    QCOMPARE(AppFiles::assetIn(bin + u'/', QStringLiteral("adamant.she")),
             prefix + QStringLiteral("/share/lantoshut/adamant.she"));
    QCOMPARE(AppFiles::helperIn(bin, QStringLiteral("snapshot")),
             QString(prefix + u"/libexec/lantoshut/" + kSnapshot));
    QCOMPARE(AppFiles::missingFilesIn(bin), QStringList());
}

void TestAppFiles::buildTree()
{
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/build/bin");
    for (const QString& name :
         {QStringLiteral("adamant.she"), QStringLiteral("tixing.wav"), kSnapshot})
        touch(bin + u'/' + name);

    QCOMPARE(AppFiles::assetIn(bin, QStringLiteral("tixing.wav")),
             bin + QStringLiteral("/tixing.wav"));
    QCOMPARE(AppFiles::helperIn(bin, QStringLiteral("snapshot")),
             QString(bin + u'/' + kSnapshot));
    QCOMPARE(AppFiles::missingFilesIn(bin), QStringList());
}

void TestAppFiles::incompleteTree()
{
    QTemporaryDir root;
    const QString prefix = root.path() + QStringLiteral("/usr");
    touch(prefix + QStringLiteral("/share/lantoshut/adamant.she"));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
    const QString bin = prefix + QStringLiteral("/bin");

    QCOMPARE(AppFiles::assetIn(bin, QStringLiteral("tixing.wav")), QString());
    // A helper that is nowhere is still named beside the program, so the
    // failed start says which file it wanted.
    QCOMPARE(AppFiles::helperIn(bin, QStringLiteral("snapshot")),
             QString(bin + u'/' + kSnapshot));
    QCOMPARE(
        AppFiles::missingFilesIn(bin),
        QStringList(
            {QStringLiteral("missing file tixing.wav (looked in %1/share/lantoshut and %1/bin)")
                 .arg(prefix),
             QStringLiteral("missing file %2 (looked in %1/libexec/lantoshut and %1/bin)")
                 .arg(prefix, kSnapshot)}));
}

QTEST_GUILESS_MAIN(TestAppFiles)
#include "tst_appfiles.moc"
