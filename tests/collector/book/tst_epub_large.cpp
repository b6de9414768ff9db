// A book of 3,000 chapters, checked by the reference validator: minutes of work for it, so
// it runs as its own test with a longer limit per test function.
#include "epub_check.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class TestEpubLarge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeThousandChapters();
};

void TestEpubLarge::threeThousandChapters()
{
    QTemporaryDir tmp;
    const QStringList files =
        chapterFolder(tmp.path(), 3000, [](int i) { return QString("第%1章 第%2个标题").arg(chinese(i)).arg(i); }, 200);
    const QString book = tmp.filePath("big.epub");
    int calls = 0;
    int last = 0;
    const EpubResult r = writeEpub(request(files, book), [&](int done, int total) {
        ++calls;
        last = done;
        return total == 3000;
    });
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.chapters, 3000);
    QCOMPARE(last, 3000);
    QVERIFY(calls >= 3000);
    QVERIFY(QString::fromUtf8(entry(book, "OEBPS/toc.ncx")).contains("playOrder=\"3000\""));
    const QString p = epubcheckProblems(book);
    QVERIFY2(p.isEmpty(), qPrintable(p));
}

int main(int argc, char *argv[])
{
    // epubcheck reads 3,000 documents; on a shared machine that can pass Qt Test's 5 minutes.
    qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    QCoreApplication app(argc, argv);
    TestEpubLarge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_epub_large.moc"
