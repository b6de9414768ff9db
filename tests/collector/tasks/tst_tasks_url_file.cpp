/*
 * Tests the text functions behind URL lists and tasks: the http/https check, the import, task and
 * export text forms, selection import, and the number and letter range generators. It then covers
 * TaskFile's URL file and the title file kept beside it. Range generators take a pattern with (*)
 * and a last argument that caps how many URLs are built.
 */
#include "collector/tasks/url_batch.h"
#include "collector/tasks/task_file.h"
#include "collector/tasks/url_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QTest>

using namespace quillmoss::tasks;

class TstTasksUrlFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void urlTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("11 chars") << "http://abcd" << true;
        QTest::newRow("10 chars") << "http://abc" << false;
        QTest::newRow("upper case") << "HTTP://abcd" << false;
        QTest::newRow("https") << "https://abcd" << true;
        QTest::newRow("https 11 chars") << "https://abc" << true;
        QTest::newRow("https 10 chars") << "https://ab" << false;
        QTest::newRow("upper-case https") << "HTTPS://abcd" << false;
        QTest::newRow("https inside") << " https://abcd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void urlTest()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(isHttpUrl(text), passes);
    }

    void importForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        // A 1| line is left out, and a 0| line loses its mark.
        QTest::newRow("marks") << "1|http://a/1\r\n0|http://a/2\r\n" << QStringList{"http://a/2"};
        QTest::newRow("trimmed plain") << "  http://a/3  \r\n" << QStringList{"http://a/3"};
        // Trimming also removes ideographic spaces.
        QTest::newRow("ideographic spaces") << "\u3000http://a/3\u3000" << QStringList{"http://a/3"};
        // A line holding a pipe that does not start with 0| is dropped whole.
        QTest::newRow("pipe not starting 0") << "http://a/?x=1|2\r\nhttp://b/\r\n" << QStringList{"http://b/"};
        QTest::newRow("blank lines and no final break")
            << "\r\n\r\nhttp://a/1\r\n   \r\n\r\nhttp://a/2" << QStringList{"http://a/1", "http://a/2"};
        // CRLF, LF or CR each end a line.
        QTest::newRow("LF and CR alone") << "http://a/1\nhttp://a/2\rhttp://a/3" << QStringList{"http://a/1", "http://a/2", "http://a/3"};
        // Marks with no URL give nothing.
        QTest::newRow("short marked") << "0|\r\n1|\r\n|\r\n" << QStringList{};
    }
    void importForm()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QCOMPARE(parseUrlListText(text), urls);
    }

    void taskForm()
    {
        const QList<UrlEntry> entries{{"http://a/1", false}, {"http://a/2", true}, {"http://a/3", false}};
        // With true, checked entries are kept with mark 1; with false they are left out; both
        // forms end with a blank line.
        QCOMPARE(taskUrlText(entries, true), QString("0|http://a/1\r\n1|http://a/2\r\n0|http://a/3\r\n\r\n"));
        QCOMPARE(taskUrlText(entries, false), QString("0|http://a/1\r\n0|http://a/3\r\n\r\n"));
        QCOMPARE(parseTaskUrlText(taskUrlText(entries, true)), entries);
        // Export writes bare URLs and ignores check marks.
        QCOMPARE(exportUrlText({{"first", false}, {"second", true}}), QString("first\r\nsecond\r\n\r\n"));
        // Hand-edited lines: unmarked ones are kept whole, empty marks dropped.
        QCOMPARE(parseTaskUrlText(u"http://x/1\r\n1|\r\n\r\n1|http://x/2"),
                 (QList<UrlEntry>{{"http://x/1", false}, {"http://x/2", true}}));
    }

    void selectionImport()
    {
        const QString sel =
            "http://a/1111\r\n  http://a/2222\r\nhttp://a/3333  \r\nHTTP://a/4444\r\nhttp://a\r\nhttps://a/5555";
        QCOMPARE(urlsFromSelection(sel), (QStringList{"http://a/1111", "http://a/2222", "http://a/3333  ", "https://a/5555"}));
        // The editor widget hands its selection with paragraph separators.
        QCOMPARE(urlsFromSelection(QString("http://a/1111") + QChar::ParagraphSeparator + "http://a/2222").size(), 2);
    }

    void numberRange_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QStringList>("expected");
        // (*) becomes the number padded with zeros to the given width.
        QTest::newRow("width 5") << "001" << "002" << "5" << QStringList{"a00001b", "a00002b"};
        // Numbers wider than the width are not cut.
        QTest::newRow("grows past width") << "8" << "11" << "1" << QStringList{"a8b", "a9b", "a10b", "a11b"};
        QTest::newRow("width 0") << "5" << "5" << "0" << QStringList{"a5b"};
        QTest::newRow("first after last") << "9" << "3" << "3" << QStringList{};
        // Text that is not a number counts as 0.
        QTest::newRow("no number gives 0") << "x" << "1" << "2" << QStringList{"a00b", "a01b"};
        // 1.6 and 2.4 both round to 2, giving one URL.
        QTest::newRow("fraction rounds") << "1.6" << "2.4" << "1" << QStringList{"a2b"};
        // The width is held to kMaxNumberWidth digits.
        QTest::newRow("absurd width is capped") << "1" << "1" << "999999999"
                                                << QStringList{"a" + QString(kMaxNumberWidth - 1, '0') + "1b"};
    }
    void numberRange()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, width);
        QFETCH(QStringList, expected);
        QCOMPARE(numberRangeUrls("a(*)b", first, last, width, 1000), expected);
    }

    void rangesFromTheExamples()
    {
        const QStringList hundred = numberRangeUrls("a(*)b", u"001", u"100", u"3", 1000);
        QCOMPARE(hundred.size(), 100);
        QCOMPARE(hundred.first(), QString("a001b"));
        QCOMPARE(hundred.last(), QString("a100b"));
        // Every (*) in the pattern is replaced.
        QCOMPARE(numberRangeUrls("(*)x(*)", u"7", u"7", u"2", 10), QStringList{"07x07"});
        QCOMPARE(letterRangeUrls("a(*)b", u"a", u"e", 10), (QStringList{"aab", "abb", "acb", "adb", "aeb"}));
        // A reversed or empty letter range gives nothing.
        QVERIFY(letterRangeUrls("a(*)b", u"e", u"a", 10).isEmpty());
        QVERIFY(letterRangeUrls("a(*)b", u"", u"e", 10).isEmpty());
        // A huge range stops at the limit without building the rest.
        QCOMPARE(numberRangeUrls("(*)", u"1", u"99999999999", u"0", 5).size(), 5);
        // The inclusive count 99999999999 is returned as a 64-bit value; it would not fit in 32
        // bits.
        QCOMPARE(numberRangeSize(u"1", u"99999999999"), 99999999999LL);
    }

    // Titles and volumes live beside the URL file, whose form older versions read unchanged.
    void titlesBesideTheUrlFile()
    {
        QTemporaryDir dir;
        const TaskFile file(dir.path() + u'/');
        // Titles and volumes travel with the URLs, but the URL file checked below holds only marks
        // and addresses.
        const QList<UrlEntry> entries{{"http://a/1", true, {}, QStringLiteral("第一章 山门"), QStringLiteral("第一卷")},
                                      {"http://a/2", false, {}, QStringLiteral("第二章\t雪夜"), {}},
                                      {"http://a/3", false, {}, {}, {}}};
        QVERIFY(file.writeUrls(QStringLiteral("书"), entries, true));
        // With true, the checked first entry is written with mark 1.
        QCOMPARE(QString::fromLatin1(readAll(file.urlFilePath(QStringLiteral("书")))),
                 QStringLiteral("1|http://a/1\r\n0|http://a/2\r\n0|http://a/3\r\n\r\n"));
        QList<UrlEntry> expected = entries;
        // A tab inside a title comes back as a space.
        expected[1].title = QStringLiteral("第二章 雪夜");
        QCOMPARE(file.readUrls(QStringLiteral("书")).value(), expected);

        // Without titles the file beside goes, so no stale title comes back.
        QVERIFY(file.writeUrls(QStringLiteral("书"), {{"http://a/1", true, {}, {}, {}}}, true));
        // Writing entries with no titles deletes the title file.
        QVERIFY(!QFileInfo::exists(file.titleFilePath(QStringLiteral("书"))));
        QCOMPARE(file.readUrls(QStringLiteral("书")).value().first().title, QString());
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // Gives empty bytes when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(TstTasksUrlFile)
#include "tst_tasks_url_file.moc"
