// A task's book: its own chapters in its list's order, headed by the list's titles (never by an
// ad line), volumes as a level of the navigation, and the same book as one text file.
#include "collector/book/task_book.h"
#include "common/app/collection_record.h"

#include "epub_check.h"

#include <QTemporaryDir>
#include <QTest>

using quillmoss::tasks::UrlEntry;

namespace {

const QString kAd = QStringLiteral("一秒记住【笔趣文学】，精彩小说无弹窗免费阅读！");

// A chapter file as a site without the title in its text saves it: the ad line first.
QString saveChapter(const QString &folder, const QString &name, const QString &source, const QString &text)
{
    const QString path = QDir(folder).filePath(name);
    writeBytes(path, gb(kAd + QStringLiteral("\r\n") + text + QStringLiteral("\r\n")));
    common::recordSavedFile(path, QStringLiteral("批量单页采集"), source);
    return path;
}

} // namespace

class TestTaskBook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownChaptersInListOrder();
    void epubHeadingsAndVolumes();
    void mergedText();
};

void TestTaskBook::ownChaptersInListOrder()
{
    QTemporaryDir tmp;
    // Saved out of order; chapter 2 collected again under a new name; another task's file.
    saveChapter(tmp.path(), "b.txt", "http://s/2", "旧的第二章。");
    saveChapter(tmp.path(), "a.txt", "http://s/1", "第一章的正文。");
    saveChapter(tmp.path(), "other.txt", "http://elsewhere/9", "别的书。");
    saveChapter(tmp.path(), "b1.txt", "http://s/2", "新的第二章。");
    writeBytes(tmp.filePath("stray.txt"), gb("不在记录里"));
    const QList<UrlEntry> entries{{"http://s/1", true, {}, "第一章 山门", "第一卷 少年"},
                                  {"http://s/2", true, {}, "第二章 雪夜", "第一卷 少年"},
                                  {"http://s/3", true, {}, "第三章 旧友", "第二卷 江湖"},
                                  {"http://s/4", false, {}, "第四章 未采", "第二卷 江湖"}};
    const TaskBook b = taskBookChapters(tmp.path(), entries);
    QVERIFY(b.fromRecord);
    QCOMPARE(b.chapters.size(), 2);
    QCOMPARE(QFileInfo(b.chapters.at(0).path).fileName(), QString("a.txt"));
    QCOMPARE(QFileInfo(b.chapters.at(1).path).fileName(), QString("b1.txt"));
    QCOMPARE(b.chapters.at(1).title, QString("第二章 雪夜"));
    QCOMPARE(b.missing, QStringList{"http://s/3"}); // checked, but its file is not in the record

    QTemporaryDir none;
    QVERIFY(!taskBookChapters(none.path(), entries).fromRecord);
}

void TestTaskBook::epubHeadingsAndVolumes()
{
    QTemporaryDir tmp;
    QList<EpubChapter> chapters;
    const QStringList titles{"第一章 山门", "第二章 雪夜", "第一章 江湖", "尾声"};
    const QStringList volumes{"第一卷 少年", "第一卷 少年", "第二卷 江湖", ""};
    for (int i = 0; i < titles.size(); ++i) {
        const QString path = tmp.filePath(QString("%1.txt").arg(i));
        // The second chapter's file starts with its title: it is not repeated as a paragraph.
        writeBytes(path, gb((i == 1 ? titles.at(i) : kAd) + "\r\n" + body(i + 1, 200)));
        chapters.append({path, titles.at(i), volumes.at(i)});
    }
    EpubRequest r;
    r.chapters = chapters;
    r.title = "青崖记";
    r.output = tmp.filePath("青崖记.epub");
    const EpubResult result = writeEpub(r);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.chapters, 4);
    const QString nav = QString::fromUtf8(entry(r.output, "OEBPS/nav.xhtml"));
    QVERIFY(!nav.contains(kAd));
    QVERIFY2(nav.contains("<li><a href=\"text/c00001.xhtml\">第一卷 少年</a><ol>\n"
                          "<li><a href=\"text/c00001.xhtml\">第一章 山门</a></li>\n"
                          "<li><a href=\"text/c00002.xhtml\">第二章 雪夜</a></li>\n</ol></li>\n"
                          "<li><a href=\"text/c00003.xhtml\">第二卷 江湖</a><ol>\n"),
             qPrintable(nav));
    QVERIFY(nav.contains("</ol></li>\n<li><a href=\"text/c00004.xhtml\">尾声</a></li>"));
    const QString first = QString::fromUtf8(entry(r.output, "OEBPS/text/c00001.xhtml"));
    QVERIFY(first.contains("<h2>第一章 山门</h2>"));
    QVERIFY(first.contains(kAd)); // the ad stays text here: removing it is the cleaner's work
    const QString second = QString::fromUtf8(entry(r.output, "OEBPS/text/c00002.xhtml"));
    QCOMPARE(second.count("第二章 雪夜"), 2); // the title element and the heading, no paragraph
    const QString p = epubcheckProblems(r.output);
    QVERIFY2(p.isEmpty(), qPrintable(p));
}

void TestTaskBook::mergedText()
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath("a.txt");
    const QString b = tmp.filePath("b.txt");
    writeBytes(a, gb("第一章 山门\r\n    正文一。\r\n"));
    writeBytes(b, gb("正文二。\r\n"));
    const QString out = tmp.filePath("书.txt");
    QCOMPARE(writeBookText(out, "书", "某人", {{a, "第一章 山门", "第一卷"}, {b, "第二章 雪夜", "第一卷"}}), QString());
    QCOMPARE(QString::fromUtf8(readBytes(out)),
             QString("\uFEFF书\r\n作者：某人\r\n\r\n第一卷\r\n\r\n第一章 山门\r\n    正文一。\r\n\r\n第二章 雪夜\r\n    正文二。\r\n"));
    // Nothing to merge: the old file stays.
    QVERIFY(!writeBookText(out, "书", {}, {{tmp.filePath("gone.txt"), "x", {}}}).isEmpty());
    QVERIFY(readBytes(out).startsWith("\xEF\xBB\xBF"));
}

QTEST_GUILESS_MAIN(TestTaskBook)
#include "tst_task_book.moc"
