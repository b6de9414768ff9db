// The chapter audit over generated chapter folders, and the chapter number reader.
#include "collector/book/chapter_audit.h"
#include "collector/book/chapter_files.h"
#include "collector/book/chapter_number.h"
#include "common/app/collection_record.h"

#include "book_fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::book;
using namespace bookfix;

namespace {

// Keeps the report's findings of one kind in their report order, which the tests index by
// position.
QList<AuditFinding> ofKind(const AuditReport &r, FindingKind k)
{
    QList<AuditFinding> out;
    for (const AuditFinding &f : r.findings) {
        if (f.kind == k) {
            out.append(f);
        }
    }
    return out;
}

// A failed write fails the test, but QVERIFY only returns from this helper, so the caller goes on.
void writeChapter(const QDir &dir, const QString &name, const QString &text, bool asGb = true)
{
    QVERIFY(writeBytes(dir.filePath(name), asGb ? gb(text) : text.toUtf8()));
}

} // namespace

class TestChapterAudit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbers_data();
    void numbers();
    void thousandChapters();
    void volumesNumberWithin();
    void recordOrdersAndNamesAddresses();
};

void TestChapterAudit::numbers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("volume");
    QTest::addColumn<qint64>("number"); // -1: none

    QTest::newRow("arabic") << "第12章 风起" << "" << 0LL << 12LL;
    QTest::newRow("full width") << "第１２０回" << "" << 0LL << 120LL;
    QTest::newRow("tens") << "第十章" << "" << 0LL << 10LL;
    QTest::newRow("hundreds with zero") << "第一百零五节 归来" << "" << 0LL << 105LL;
    QTest::newRow("liang qian") << "第两千零一十集" << "" << 0LL << 2010LL;
    QTest::newRow("wan") << "第一万二千三百四十五章" << "" << 0LL << 12345LL;
    QTest::newRow("ling in wan") << "第一万零一章" << "" << 0LL << 10001LL;
    QTest::newRow("digit by digit") << "第二〇二三章" << "" << 0LL << 2023LL;
    // 9千万亿 is 9×10^15, just below 2^53 (about 9.007×10^15); one more 亿 goes past it and must give
    // no number.
    QTest::newRow("nine thousand wan yi") << "第九千万亿章" << "" << 0LL << 9000000000000000LL;
    QTest::newRow("past 2^53") << "第九千万亿亿章" << "" << 0LL << -1LL;
    QTest::newRow("volume and chapter") << "第一卷 第三章 初入江湖" << "" << 1LL << 3LL;
    // A volume heading with no chapter yields its own number as the number, with volume 0.
    QTest::newRow("volume alone") << "第2卷" << "" << 0LL << 2LL;
    // With no number in the line, the file name is read, here with a full-width digit.
    QTest::newRow("from file name") << "风起云涌" << "第８章 风起.txt" << 0LL << 8LL;
    QTest::newRow("number file name") << "风起云涌" << "0012.txt" << 0LL << 12LL;
    QTest::newRow("first line wins") << "第3章" << "第8章.txt" << 0LL << 3LL;
    QTest::newRow("none") << "序言" << "前言.txt" << 0LL << -1LL;
    // A numeral after 第 without a chapter unit is not a heading.
    QTest::newRow("no unit") << "第三者" << "" << 0LL << -1LL;
    QTest::newRow("date name") << "正文" << "2026-01-01-1234.txt" << 0LL << -1LL;
}

void TestChapterAudit::numbers()
{
    QFETCH(QString, line);
    QFETCH(QString, file);
    QFETCH(qint64, volume);
    QFETCH(qint64, number);
    // n tests false when no number is read; otherwise both volume and number must match the row.
    const auto n = chapterNumberOf(line, file);
    if (number < 0) {
        QVERIFY(!n);
        return;
    }
    QVERIFY(n);
    QCOMPARE(n->volume, volume);
    QCOMPARE(n->number, number);
}

void TestChapterAudit::thousandChapters()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QSet<int> gaps{100, 400, 401, 777};     // three runs of missing numbers
    const QSet<int> doubled{250, 600};
    const QSet<int> shortOnes{50, 150, 350, 850};
    const QSet<int> placeholders{60, 160, 360, 560, 960};
    // Counts every file written: 1,003 numbers less 4 gaps, plus 2 doubled files and 1 copy, gives
    // 1,002 chapters.
    int files = 0;
    for (int n = 1; n <= 1003; ++n) {
        if (gaps.contains(n)) {
            continue;
        }
        // Arabic and Chinese numbering mixed, GB18030 and UTF-8 mixed.
        const QString title = n % 2 ? QString("第%1章 标题%1").arg(n) : QString("第%1章 标题%2").arg(chinese(n)).arg(n);
        QString text = title + "\r\n";
        if (placeholders.contains(n)) {
            // Placeholder chapters get one short notice line instead of a body.
            text += n % 2 ? "正在加载中，请稍后……\r\n" : "访问过于频繁，请输入验证码\r\n";
        } else {
            text += body(n, shortOnes.contains(n) ? 60 : 400);
        }
        // Multiples of 3 are written as UTF-8 and the rest as GB18030, so 0300.txt and its copy
        // are identical UTF-8 bytes.
        writeChapter(dir, QString("%1.txt").arg(n, 4, 10, QChar('0')), text, n % 3 != 0);
        ++files;
        if (doubled.contains(n)) {
            // The second file of a doubled number has another body, so it counts as a doubled
            // number but not as doubled text.
            writeChapter(dir, QString("%1 (2).txt").arg(n, 4, 10, QChar('0')), title + "\r\n" + body(n + 5000, 400));
            ++files;
        }
        if (n == 300) {
            QFile::copy(dir.filePath("0300.txt"), dir.filePath("0300 副本.txt"));
            ++files;
        }
    }
    AuditReport r = auditChapters({tmp.path(), {}, {}});
    QCOMPARE(r.chapters, files);

    const auto gapFindings = ofKind(r, FindingKind::Gap);
    // 400 and 401 are adjacent, so they merge into one gap, and that finding names the file before
    // it, 0399.txt.
    QCOMPARE(gapFindings.size(), 3);
    QCOMPARE(gapFindings[0].number, QString("100"));
    QCOMPARE(gapFindings[1].number, QString("400-401"));
    QVERIFY(gapFindings[1].finding.contains("0399.txt"));
    QCOMPARE(gapFindings[2].number, QString("777"));

    const auto dn = ofKind(r, FindingKind::DoubledNumber);
    QCOMPARE(dn.size(), 2);
    QCOMPARE(dn[0].files, (QStringList{"0250.txt", "0250 (2).txt"}));
    QCOMPARE(dn[1].number, QString("600"));

    const auto dt = ofKind(r, FindingKind::DoubledText);
    QCOMPARE(dt.size(), 1);
    QCOMPARE(dt[0].files, (QStringList{"0300.txt", "0300 副本.txt"}));

    const auto sh = ofKind(r, FindingKind::Short);
    QCOMPARE(sh.size(), 4);
    QStringList shortFiles;
    for (const auto &f : sh) {
        shortFiles += f.files;
    }
    shortFiles.sort();
    QCOMPARE(shortFiles, (QStringList{"0050.txt", "0150.txt", "0350.txt", "0850.txt"}));

    const auto ph = ofKind(r, FindingKind::Placeholder);
    QCOMPARE(ph.size(), 5);
    // 3 gaps, 2 doubled numbers, 1 doubled text, 4 short and 5 placeholders make 15 findings,
    // matching the summary's count.
    QCOMPARE(r.findings.size(), 3 + 2 + 1 + 4 + 5);
    QCOMPARE(auditSummary(r), QString("章节检查：发现15处问题"));
}

void TestChapterAudit::volumesNumberWithin()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // Two volumes of four chapters, without volume 2 chapter 3: seven files, numbered 1 to 7 in
    // their names, while chapter numbers restart in each volume.
    int i = 0;
    for (int v = 1; v <= 2; ++v) {
        for (int c = 1; c <= 4; ++c) {
            if (v == 2 && c == 3) {
                continue;
            }
            ++i;
            writeChapter(dir, QString("%1.txt").arg(i), QString("第%1卷 第%2章 路\r\n").arg(chinese(v), chinese(c)) + body(i, 300));
        }
    }
    const AuditReport r = auditChapters({tmp.path(), {}, {}});
    QCOMPARE(r.findings.size(), 1);
    QCOMPARE(r.findings[0].kind, FindingKind::Gap);
    // Only the missing chapter of volume 2 is a gap; the restart at 第2卷 第1 is not, and the label
    // names both the volume and the chapter.
    QCOMPARE(r.findings[0].number, QString("第2卷 第3"));
}

void TestChapterAudit::recordOrdersAndNamesAddresses()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // Saved in the order 3, 1, 2; chapter 2 is a placeholder and one checked entry never saved.
    const QStringList names{"c.txt", "a.txt", "b.txt"};
    const QList<int> numbers{3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        const QString text = QString("第%1章\r\n").arg(numbers[i]) + (numbers[i] == 2 ? QString("内容更新中") : body(i, 300));
        writeChapter(dir, names[i], text);
        // recordSavedFile keeps the save order and address of each file; d.txt below is never
        // recorded.
        QVERIFY(common::recordSavedFile(dir.filePath(names[i]), "逐页采集文章", QString("http://s.test/%1").arg(numbers[i])));
    }
    writeChapter(dir, "d.txt", "第4章\r\n" + body(9, 300));
    // Recorded files come in record order and the unrecorded d.txt follows them; with the record
    // removed, the order falls back to file names.
    QCOMPARE(orderChapterFiles(tmp.path(), chapterFilesIn(tmp.path())), (QStringList{"c.txt", "a.txt", "b.txt", "d.txt"}));
    QFile::remove(common::collectionRecordPath(tmp.path()));
    QCOMPARE(orderChapterFiles(tmp.path(), chapterFilesIn(tmp.path())), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    // The record is written again so the audit can tie files to their addresses.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(common::recordSavedFile(dir.filePath(names[i]), "m", QString("http://s.test/%1").arg(numbers[i])));
    }

    // The third member lists addresses to check: 2 is saved but holds placeholder text, and 9 has
    // no saved file, so each gives one finding carrying its address; 1 gives none.
    const AuditReport r = auditChapters({tmp.path(), {}, {"http://s.test/1", "http://s.test/2", "http://s.test/9"}});
    const auto ph = ofKind(r, FindingKind::Placeholder);
    QCOMPARE(ph.size(), 1);
    QCOMPARE(ph[0].addresses, QStringList{"http://s.test/2"});
    const auto nc = ofKind(r, FindingKind::NotCollected);
    QCOMPARE(nc.size(), 1);
    QCOMPARE(nc[0].addresses, QStringList{"http://s.test/9"});
}

QTEST_GUILESS_MAIN(TestChapterAudit)
#include "tst_chapter_audit.moc"
