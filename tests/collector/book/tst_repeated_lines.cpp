// Repeated ad lines across chapters: which lines are offered, removal, one undo.
#include "collector/book/chapter_files.h"
#include "collector/book/repeated_lines.h"

#include "book_fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::book;
using namespace bookfix;

namespace {

// Returns a pointer into scan.candidates, valid only while that scan lives; null when no candidate
// has the text.
const RepeatedLine *find(const RepeatedScan &scan, const QString &text)
{
    for (const RepeatedLine &c : scan.candidates) {
        if (c.text == text) {
            return &c;
        }
    }
    return nullptr;
}

// Maps each chapter file name to its bytes, so a later snapshot equal to this one proves
// byte-for-byte restoring.
QHash<QString, QByteArray> snapshot(const QString &folder)
{
    QHash<QString, QByteArray> out;
    for (const QString &n : chapterFilesIn(folder)) {
        out.insert(n, readBytes(QDir(folder).filePath(n)));
    }
    return out;
}

} // namespace

class TestRepeatedLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void adLineInEveryChapter();
    void rareAndLocalRepeatsStay();
    void removalAndUndo();
};

void TestRepeatedLines::adLineInEveryChapter()
{
    QTemporaryDir tmp;
    const QString ad = "天才一秒记住本站地址：www.biquge.test 最快更新！";
    for (int i = 1; i <= 40; ++i) {
        // The ad line with spaces of both kinds around it, which do not make it another line.
        const QString pad = i % 2 ? "　　" : "  ";
        QVERIFY(writeBytes(QDir(tmp.path()).filePath(QString("%1.txt").arg(i)),
                           gb(QString("第%1章\r\n").arg(i) + pad + ad + " \r\n" + body(i, 200))));
    }
    const RepeatedScan scan = scanRepeatedLines(tmp.path(), chapterFilesIn(tmp.path()));
    QCOMPARE(scan.files, 40);
    QVERIFY(!scan.candidates.isEmpty());
    // Padding is trimmed, so the 40 variants merge into one candidate whose example is the first
    // file.
    QCOMPARE(scan.candidates.first().text, ad);
    QCOMPARE(scan.candidates.first().files, 40);
    QCOMPARE(scan.candidates.first().occurrences, 40);
    QCOMPARE(scan.candidates.first().exampleFile, QString("1.txt"));
    // Found in all 40 chapters, it is ticked for removal.
    QVERIFY(scan.candidates.first().ticked);

    const CleanResult r = removeRepeatedLines(tmp.path(), chapterFilesIn(tmp.path()), {ad});
    QCOMPARE(r.changed.size(), 40);
    QCOMPARE(r.linesRemoved, 40);
    // The whole line goes, its CRLF included, leaving exactly the file without the ad, still in
    // GB18030.
    QCOMPARE(readBytes(QDir(tmp.path()).filePath("7.txt")), gb("第7章\r\n" + body(7, 200)));
    // Once cleaned, nothing in the folder repeats enough to be offered.
    QCOMPARE(scanRepeatedLines(tmp.path(), chapterFilesIn(tmp.path())).candidates.size(), 0);
}

void TestRepeatedLines::rareAndLocalRepeatsStay()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    for (int i = 1; i <= 200; ++i) {
        QString text = QString("第%1章\r\n").arg(i) + body(i, 150);
        if (i <= 3) {
            text += "“嗯。”\r\n"; // dialogue in 3 of 200 chapters
        }
        if (i == 5) {
            text += "他又说了一遍。\r\n他又说了一遍。\r\n"; // twice, but in one chapter only
        }
        if (i == 9) {
            text += "请到 m.novel.test 阅读\r\n"; // an address, once
        }
        QVERIFY(writeBytes(dir.filePath(QString("%1.txt").arg(i)), gb(text)));
    }
    const RepeatedScan scan = scanRepeatedLines(tmp.path(), chapterFilesIn(tmp.path()));
    // Three of 200 chapters is too few to offer, and a repeat inside one chapter does not count.
    QVERIFY(!find(scan, "“嗯。”"));
    QVERIFY(!find(scan, "他又说了一遍。"));
    const RepeatedLine *site = find(scan, "请到 m.novel.test 阅读");
    QVERIFY(site);
    // The address line is offered after one use but left unticked.
    QVERIFY(!site->ticked);
    QCOMPARE(site->files, 1);
    for (const RepeatedLine &c : scan.candidates) {
        QVERIFY2(!c.ticked, qPrintable(c.text)); // nothing else repeats across 30 % of them
    }
}

void TestRepeatedLines::removalAndUndo()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString ad = "最新章节请到 www.site.test 阅读";
    QVERIFY(writeBytes(dir.filePath("1.txt"), gb("第1章\r\n" + ad + "\r\n正文一\r\n")));
    // UTF-8 with a byte order mark, LF only, the ad line last without a line end.
    QVERIFY(writeBytes(dir.filePath("2.txt"), "\xEF\xBB\xBF" + QString("第2章\n正文二\n　" + ad).toUtf8()));
    QVERIFY(writeBytes(dir.filePath("3.txt"), QString("第3章\r\n" + ad + "\r\n" + ad + "\r\n正文三").toUtf8()));
    QVERIFY(writeBytes(dir.filePath("4.txt"), gb("第4章\r\n没有广告\r\n")));
    // Not valid GB18030 (a lead byte with no trail) nor UTF-8.
    const QByteArray broken = gb("第5章\r\n") + "\x81\x20" + gb(ad + "\r\n");
    QVERIFY(writeBytes(dir.filePath("5.txt"), broken));
    const auto before = snapshot(tmp.path());

    const RepeatedScan scan = scanRepeatedLines(tmp.path(), chapterFilesIn(tmp.path()));
    // 5.txt cannot be decoded and is reported rather than read.
    QCOMPARE(scan.unreadable, QStringList{"5.txt"});
    QVERIFY(find(scan, ad) && find(scan, ad)->ticked);
    // 3.txt holds the ad twice, so 3 files give 4 occurrences.
    QCOMPARE(find(scan, ad)->files, 3);
    QCOMPARE(find(scan, ad)->occurrences, 4);

    QVERIFY(!canUndoClean(tmp.path()));
    const CleanResult r = removeRepeatedLines(tmp.path(), chapterFilesIn(tmp.path()), {ad});
    QCOMPARE(r.changed, (QStringList{"1.txt", "2.txt", "3.txt"}));
    QCOMPARE(r.unreadable, QStringList{"5.txt"});
    QCOMPARE(r.linesRemoved, 4);
    QCOMPARE(readBytes(dir.filePath("1.txt")), gb("第1章\r\n正文一\r\n"));
    // Each file keeps its encoding, BOM and line ends; the last line of 2.txt goes with its
    // indent, leaving the newline before it.
    QCOMPARE(readBytes(dir.filePath("2.txt")), QByteArray("\xEF\xBB\xBF") + QString("第2章\n正文二\n").toUtf8());
    // In 3.txt both ad lines go and the last line still has no line end.
    QCOMPARE(readBytes(dir.filePath("3.txt")), QString("第3章\r\n正文三").toUtf8());
    QCOMPARE(readBytes(dir.filePath("4.txt")), before.value("4.txt"));
    // The undecodable file keeps its bytes.
    QCOMPARE(readBytes(dir.filePath("5.txt")), broken);
    QVERIFY(canUndoClean(tmp.path()));
    // The undo copies are no chapters.
    QCOMPARE(chapterFilesIn(tmp.path()).size(), 5);

    // Undo restores the three changed files to their earlier bytes and then has nothing more to
    // undo.
    const UndoResult u = undoLastClean(tmp.path());
    QCOMPARE(u.restored.size(), 3);
    QVERIFY(u.failed.isEmpty());
    QCOMPARE(snapshot(tmp.path()), before);
    QVERIFY(!canUndoClean(tmp.path()));

    // Only the last clean can be undone: a second clean replaces the first one's copies.
    removeRepeatedLines(tmp.path(), {"1.txt"}, {ad});
    // This second clean replaces the copies of the first, so undo restores only 2.txt and 1.txt
    // stays cleaned.
    removeRepeatedLines(tmp.path(), {"2.txt"}, {ad});
    QCOMPARE(undoLastClean(tmp.path()).restored, QStringList{"2.txt"});
    QCOMPARE(readBytes(dir.filePath("1.txt")), gb("第1章\r\n正文一\r\n"));
}

QTEST_GUILESS_MAIN(TestRepeatedLines)
#include "tst_repeated_lines.moc"
