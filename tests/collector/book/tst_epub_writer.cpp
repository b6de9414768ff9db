// EPUB books from chapter files, checked by the reference validator and the real browser view.
#include "collector/book/epub_writer.h"
#include "collector/book/xml_text.h"
#include "common/webengine/web_engine_page_view.h"

#include "epub_check.h"
#include "local_http_server.h"
#include "web_wait.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace quillmoss::book;
using namespace bookfix;


class TestEpubWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void escaping();
    void oneChapter();
    void markupInTitlesAndText();
    void encodingsAndEmptyFiles();
    void traditionalBook();
    void badOutputWritesNothing();
    void failureKeepsTheEarlierBook();
    void firstChapterShowsInTheBrowser();
};

// QFAIL in initTestCase stops every test of the class, so a machine without Java or epubcheck
// fails instead of passing unchecked.
void TestEpubWriter::initTestCase()
{
    if (!QFile::exists(kEpubcheckJar) || QStandardPaths::findExecutable("java").isEmpty()) {
        QFAIL("epubcheck is missing: scripts/setup-deps installs it");
    }
}

void TestEpubWriter::escaping()
{
    // All five XML specials are escaped, the apostrophe as a numeric reference.
    QCOMPARE(xmlEscape(u"a & b <i>\"x\" 'y'</i>"), QString("a &amp; b &lt;i&gt;&quot;x&quot; &#39;y&#39;&lt;/i&gt;"));
    // Characters XML cannot hold are left out; pairs of surrogates (emoji) stay.
    QCOMPARE(xmlEscape(QString("a\x01\x0b" "b\t😀") + QChar(0xD800) + QChar(0xFFFF) + "c"), QString("ab\t😀c"));
}

void TestEpubWriter::oneChapter()
{
    QTemporaryDir tmp;
    const QStringList files = chapterFolder(tmp.path(), 1, [](int) { return QString("第一章 开端"); });
    const QString book = tmp.filePath("书.epub");
    const EpubResult r = writeEpub(request(files, book));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.chapters, 1);
    // mimetype first, stored, with no extra field: its content sits at byte 38.
    const QByteArray raw = readBytes(book);
    // A zip local header has 30 fixed bytes before the name, so the 8-byte name mimetype ends at
    // 38; bytes 8 and 9 of that header hold the compression method.
    QCOMPARE(raw.mid(30, 8), QByteArray("mimetype"));
    QCOMPARE(raw.mid(38, 20), QByteArray("application/epub+zip"));
    QCOMPARE(raw.mid(8, 2), QByteArray(2, '\0')); // method 0: stored
    // The request's author shows as dc:creator, and simplified text gives zh-CN.
    const QString opf = QString::fromUtf8(entry(book, "OEBPS/content.opf"));
    QVERIFY(opf.contains("<dc:language>zh-CN</dc:language>"));
    QVERIFY(opf.contains("<dc:creator>无名氏</dc:creator>"));
    QVERIFY(opf.contains("urn:uuid:"));
    QVERIFY(opf.contains("dcterms:modified"));
    // Besides the package file, the book carries a table of contents and an SVG cover.
    QVERIFY(!entry(book, "OEBPS/toc.ncx").isEmpty());
    QVERIFY(!entry(book, "OEBPS/cover.svg").isEmpty());
    const QString p = epubcheckProblems(book);
    QVERIFY2(p.isEmpty(), qPrintable(p));
}

void TestEpubWriter::markupInTitlesAndText()
{
    QTemporaryDir tmp;
    QStringList files;
    // Titles with tags, quotes, ampersands and emoji, which must reach the XHTML as text.
    const QStringList titles{"第1章 A & B <script>alert(1)</script>", "第2章 \"引号\" 与 'x' 😀🎉", "第3章 <p>不是标签"};
    for (int i = 0; i < titles.size(); ++i) {
        files.append(tmp.filePath(QString("%1.txt").arg(i + 1)));
        // The body line adds a control character, a CDATA end and a comment opener, all written as
        // UTF-8.
        QVERIFY(writeBytes(files.last(), (titles[i] + "\r\n　　<b>粗</b> & 细 \x01 😀\r\n]]> <!-- x -->\r\n").toUtf8()));
    }
    const QString book = tmp.filePath("book.epub");
    const EpubResult r = writeEpub(request(files, book, "书名 <&> \"测试\" 😀"));
    QVERIFY2(r.ok, qPrintable(r.error));
    // Chapters go to OEBPS/text with a five-digit number, c00001 for the first.
    const QString c1 = QString::fromUtf8(entry(book, "OEBPS/text/c00001.xhtml"));
    QVERIFY(c1.contains("<h2>第1章 A &amp; B &lt;script&gt;alert(1)&lt;/script&gt;</h2>"));
    // The full-width indent is dropped and the \x01 removed, leaving two spaces between 细 and 😀.
    QVERIFY(c1.contains("<p>&lt;b&gt;粗&lt;/b&gt; &amp; 细  😀</p>"));
    QVERIFY(!c1.contains("<script"));
    const QString p = epubcheckProblems(book);
    QVERIFY2(p.isEmpty(), qPrintable(p));
}

void TestEpubWriter::encodingsAndEmptyFiles()
{
    QTemporaryDir tmp;
    const QString text = "第%1章 编码\r\n　　锟斤拷之外，还有“引号”和…省略号。\r\n";
    // Three readable encodings, a blank file, one with invalid bytes and one that does not exist.
    QStringList files{tmp.filePath("1.txt"), tmp.filePath("2.txt"), tmp.filePath("3.txt"), tmp.filePath("4.txt"),
                      tmp.filePath("5.txt"), tmp.filePath("missing.txt")};
    QVERIFY(writeBytes(files[0], gb(text.arg(1))));                                // GBK / GB18030
    QVERIFY(writeBytes(files[1], text.arg(2).toUtf8()));                           // UTF-8
    QVERIFY(writeBytes(files[2], "\xEF\xBB\xBF" + text.arg(3).toUtf8()));          // UTF-8 with BOM
    // Only ASCII and full-width spaces: counted as empty, not as a chapter.
    QVERIFY(writeBytes(files[3], " \r\n　\r\n"));                                  // empty
    QVERIFY(writeBytes(files[4], gb("第5章\r\n") + "\x81\x20\xFF"));               // not text
    const QString book = tmp.filePath("enc.epub");
    const EpubResult r = writeEpub(request(files, book));
    QVERIFY2(r.ok, qPrintable(r.error));
    // Three chapters are kept; skipped files are reported by bare name, not full path.
    QCOMPARE(r.chapters, 3);
    QCOMPARE(r.emptyFiles, QStringList{"4.txt"});
    QCOMPARE(r.unreadable, (QStringList{"5.txt", "missing.txt"}));
    for (const char *name : {"OEBPS/text/c00001.xhtml", "OEBPS/text/c00002.xhtml", "OEBPS/text/c00003.xhtml"}) {
        const QString x = QString::fromUtf8(entry(book, name));
        // The same sentence from each encoding shows that all three decode to identical text, and
        // the BOM never reaches the page.
        QVERIFY2(x.contains("<p>锟斤拷之外，还有“引号”和…省略号。</p>"), name);
        QVERIFY(!x.contains(QChar(0xFEFF)));
    }
    const QString p = epubcheckProblems(book);
    QVERIFY2(p.isEmpty(), qPrintable(p));
}

void TestEpubWriter::traditionalBook()
{
    QTemporaryDir tmp;
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        files.append(tmp.filePath(QString("%1.txt").arg(i)));
        QVERIFY(writeBytes(files.last(), QString("第%1章 歸來\r\n　　這個時候，他們從東邊的學校裡走出來，說話聲音很輕。\r\n"
                                                 "　　雲層後面的陽光灑在長長的街道上，風吹過樹葉。\r\n")
                                             .arg(i)
                                             .toUtf8()));
    }
    // Traditional characters throughout give zh-TW.
    QCOMPARE(detectBookLanguage(files), QString("zh-TW"));
    // A count of 0 writes nothing and calls no title, so this is an empty list, which gives zh-CN.
    QCOMPARE(detectBookLanguage(chapterFolder(tmp.path() + "/..", 0, {})), QString("zh-CN"));
    const QString book = tmp.filePath("trad.epub");
    EpubResult r = writeEpub(request(files, book, "歸來"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(QString::fromUtf8(entry(book, "OEBPS/content.opf")).contains("<dc:language>zh-TW</dc:language>"));
    const QString p = epubcheckProblems(book);
    QVERIFY2(p.isEmpty(), qPrintable(p));
}

void TestEpubWriter::badOutputWritesNothing()
{
    QTemporaryDir tmp;
    const QStringList files = chapterFolder(tmp.path(), 2, [](int i) { return QString("第%1章").arg(i); });
    // The listing is taken to show, at the end, that no failed attempt leaves a book or temporary
    // file behind.
    const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    EpubResult r = writeEpub(request(files, tmp.filePath("no/such/folder/b.epub")));
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains("输出文件夹不存在"), qPrintable(r.error));
    // A file where the folder should be.
    r = writeEpub(request(files, tmp.filePath("0001.txt/b.epub")));
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains("输出文件夹不存在"));
    // The output path is the folder itself.
    r = writeEpub(request(files, tmp.path()));
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    // Nothing to put in the book.
    r = writeEpub(request({tmp.filePath("missing.txt")}, tmp.filePath("b.epub")));
    QVERIFY(!r.ok);
    // No readable chapter at all makes the write fail, and the missing file is still reported.
    QCOMPARE(r.unreadable, QStringList{"missing.txt"});
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestEpubWriter::failureKeepsTheEarlierBook()
{
    QTemporaryDir tmp;
    const QStringList files = chapterFolder(tmp.path(), 20, [](int i) { return QString("第%1章").arg(i); });
    const QString book = tmp.filePath("b.epub");
    QVERIFY(writeBytes(book, "an earlier book"));
    const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Cancelled half way.
    EpubResult r = writeEpub(request(files, book), [](int done, int) { return done < 10; });
    // The progress callback returning false cancels the write; the earlier book keeps its bytes.
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains("取消"));
    QCOMPARE(readBytes(book), QByteArray("an earlier book"));
    // A chapter that disappears between the first look and its turn in the zip.
    r = writeEpub(request(files, book), [&](int done, int) {
        if (done == 5) {
            // files[15] is 0016.txt; it exists at the first look, so the failure comes while the
            // zip is written.
            QFile::remove(files[15]);
        }
        return true;
    });
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains("写入电子书失败"));
    QCOMPARE(readBytes(book), QByteArray("an earlier book"));
    QStringList now = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The listing equals the earlier one once the removed chapter is added back, so no temporary
    // file is left.
    now.append("0016.txt");
    now.sort();
    QStringList expected = before;
    expected.sort();
    QCOMPARE(now, expected);
}

void TestEpubWriter::firstChapterShowsInTheBrowser()
{
    QTemporaryDir tmp;
    const QStringList files = chapterFolder(tmp.path(), 2, [](int i) { return QString("第%1章 风 & 雨 <夜>").arg(i); });
    const QString book = tmp.filePath("b.epub");
    QVERIFY(writeEpub(request(files, book)).ok);
    LocalHttpServer server;
    QVERIFY(server.start());
    // Served as application/xhtml+xml, the chapter goes through the browser's XML parser, not the
    // forgiving HTML one.
    server.page("/c1.xhtml", entry(book, "OEBPS/text/c00001.xhtml"), "application/xhtml+xml");
    server.page("/style.css", entry(book, "OEBPS/style.css"), "text/css");
    common::WebEnginePageView view;
    QVERIFY(loadAndWait(view, server.url("/c1.xhtml")));
    const common::PageSnapshot s = captureNow(view, {});
    QVERIFY(s.valid);
    // The escaped & and <> show as plain text in the heading.
    QVERIFY2(s.bodyText.startsWith("第1章 风 & 雨 <夜>"), qPrintable(s.bodyText));
    QVERIFY(s.bodyText.contains("他走了第1步，看见第0座山。"));
    // A parse error would show the browser's error banner instead of the text.
    QVERIFY(!s.bodyText.contains("error"));
}

QTEST_MAIN(TestEpubWriter)
#include "tst_epub_writer.moc"
