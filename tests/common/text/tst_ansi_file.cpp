/*
 * Checks the ANSI file helpers: writeAnsiFile and readAnsiFile round-trip text through a fresh
 * QTemporaryDir, writeFileAtomic and syncFolder report success or failure, and ansiWidth counts
 * columns. Each test makes its own temporary folder, so its files are removed when the test
 * returns. The failed-write test makes writes fail with a missing folder and with folder
 * permissions, then checks that no file appears or that the old content survives.
 */
#include "common/text/ansi_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace common;

class TstAnsiFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void syncFolderSaysWhetherItCould()
    {
        QTemporaryDir dir;
        QVERIFY(common::writeFileAtomic(dir.filePath(QStringLiteral("a.txt")), "abc", common::WriteMode::Batch));
        // Syncing an existing folder after a batch write must succeed, while a path that doesn't
        // exist reports false.
        QVERIFY(common::syncFolder(dir.path()));
        QVERIFY(!common::syncFolder(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!common::syncFolder(dir.filePath(QStringLiteral("a.txt")))); // a file is no folder
    }
    void roundTripInGbkBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(writeAnsiFile(path, QStringLiteral("中文\r\n")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The raw bytes on disk are compared, so the encoding itself is checked and not only the
        // round trip; the CR LF pair is written as given.
        QCOMPARE(f.readAll(), QByteArray("\xd6\xd0\xce\xc4\r\n"));
        QCOMPARE(readAnsiFile(path).value(), QStringLiteral("中文\r\n"));
    }

    void charactersOutsideGbkSurvive()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.txt"));
        // The test only asks that reading gives back the same string, whatever bytes writeAnsiFile
        // chose for these characters.
        const QString text = QStringLiteral("€ 😀 ㈠");
        QVERIFY(writeAnsiFile(path, text));
        QCOMPARE(readAnsiFile(path).value(), text);
    }

    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/c.txt"));
        QVERIFY(!writeAnsiFile(path, QStringLiteral("x"))); // missing folder
        QVERIFY(!QFile::exists(path));

        const QString ro = dir.filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(ro));
        const QString old = ro + QStringLiteral("/old.txt");
        QVERIFY(writeAnsiFile(old, QStringLiteral("old")));
        // With the owner's write bit removed from the folder, the second write is expected to
        // fail; the bit is restored right after so the temporary folder can still be removed.
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool wrote = writeAnsiFile(old, QStringLiteral("new"));
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!wrote) { // root may write anyway; then there is nothing to check
            QCOMPARE(readAnsiFile(old).value(), QStringLiteral("old"));
        }
    }

    void widths()
    {
        QCOMPARE(ansiWidth(u"ab"), 2);
        // 中 counts as two columns and a as one, giving 3.
        QCOMPARE(ansiWidth(u"中a"), 3);
        // A path under a folder that doesn't exist gives an empty optional rather than an empty
        // string.
        QCOMPARE(readAnsiFile(QStringLiteral("/nonexistent/x")).has_value(), false);
    }
};

QTEST_GUILESS_MAIN(TstAnsiFile)
#include "tst_ansi_file.moc"
