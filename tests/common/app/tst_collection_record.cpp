// The collection record: whole lines under concurrent appends, partial lines skipped.
#include "common/app/collection_record.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

#include <thread>

using common::RecordEntry;

// Qt Test runs each private slot below as a test case. Each case builds its own QTemporaryDir, so
// every case starts without a record file and none sees another's lines.
class TestCollectionRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedFileGivesOneLine();
    void concurrentAppendsStayWhole();
    void brokenLinesAreSkipped();
    void fieldsCannotBreakTheLine();
    void growingFileCarriesOn();
    void lastFileOfASource();
};

// Records one saved file twice, then reads the record back both as raw bytes and as parsed
// entries.
void TestCollectionRecord::savedFileGivesOneLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("第1章.txt");
    QStringEncoder enc("GB18030");
    // The GB18030 bytes matter in two ways. The entry's character count must be the 10 UTF-16
    // units of the decoded text, not the byte count. The hash, by contrast, covers the raw bytes.
    const QByteArray bytes = enc.encode(QString("第1章 开端\r\n正文"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    QVERIFY(common::recordSavedFile(path, "逐页采集文章", "http://a.test/1.html"));
    QVERIFY(common::recordSavedFile(path, "逐页采集文章", "http://a.test/2.html"));
    // The record sits in the saved file's own directory, which is why fileName holds the bare
    // name.
    QFile rec(common::collectionRecordPath(dir.path()));
    QVERIFY(rec.open(QIODevice::ReadOnly));
    const QByteArray raw = rec.readAll();
    QVERIFY(raw.startsWith("\xEF\xBB\xBF"));
    // The byte order mark appears once: the second call appends to the existing record without
    // writing it again.
    QCOMPARE(raw.count("\xEF\xBB\xBF"), 1);
    // Two calls give two newlines, so each entry is exactly one newline-terminated line.
    QCOMPARE(raw.count('\n'), 2);

    const QList<RecordEntry> entries = common::readCollectionRecord(dir.path());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].mode, QString("逐页采集文章"));
    QCOMPARE(entries[0].source, QString("http://a.test/1.html"));
    QCOMPARE(entries[0].fileName, QString("第1章.txt"));
    QCOMPARE(entries[0].characters, qint64(QString("第1章 开端\r\n正文").size()));
    QCOMPARE(entries[0].sha256, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The time is stamped when the file is recorded; 60 seconds leaves room for a slow run.
    QVERIFY(qAbs(entries[0].time.secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(entries[1].source, QString("http://a.test/2.html"));

    // A save that failed has no file to record.
    QVERIFY(!common::recordSavedFile(dir.filePath("missing.txt"), "m", "http://a.test/3.html"));
    QCOMPARE(common::readCollectionRecord(dir.path()).size(), 2);
}

// Two threads append 1500 lines each to one record. If their writes interleaved, a line would mix
// one thread's mode with the other's file or source, or fail to parse and go missing. So every
// entry's fields are checked against its own mode, and the counts must come out at 3000 and 1500.
void TestCollectionRecord::concurrentAppendsStayWhole()
{
    QTemporaryDir dir;
    constexpr int perRun = 1500;
    auto run = [&](const QString &mode) {
        for (int i = 0; i < perRun; ++i) {
            RecordEntry e;
            e.time = QDateTime::currentDateTime();
            e.mode = mode;
            e.source = QString("http://site.test/%1/%2.html").arg(mode).arg(i);
            e.fileName = QString("%1-%2.txt").arg(mode).arg(i);
            e.characters = i;
            // Sixty-four characters is the length of a hex SHA-256, so each line has a hash field
            // of normal shape.
            e.sha256 = QByteArray(64, 'a');
            common::appendRecordLine(dir.path(), e);
        }
    };
    std::thread a(run, QString("甲"));
    std::thread b(run, QString("乙"));
    a.join();
    b.join();
    const QList<RecordEntry> entries = common::readCollectionRecord(dir.path());
    QCOMPARE(entries.size(), 2 * perRun);
    int seenA = 0;
    for (const RecordEntry &e : entries) {
        QVERIFY(e.fileName.startsWith(e.mode + '-'));
        QVERIFY(e.source.contains('/' + e.mode + '/'));
        // The bool adds 1 for each entry from the first thread.
        seenA += e.mode == "甲";
    }
    QCOMPARE(seenA, perRun);
}

// Mixes one good line with a line lacking tabs, a hand-written well-formed line, and a last line
// cut off before its newline.
void TestCollectionRecord::brokenLinesAreSkipped()
{
    QTemporaryDir dir;
    RecordEntry e;
    e.mode = "m";
    e.source = "http://a.test/1";
    e.fileName = "1.txt";
    e.characters = 5;
    e.sha256 = QByteArray(64, 'b');
    QVERIFY(common::appendRecordLine(dir.path(), e));
    QFile rec(common::collectionRecordPath(dir.path()));
    QVERIFY(rec.open(QIODevice::Append));
    rec.write("garbage without tabs\n");
    // Six tab-separated fields: time, mode, source, file name, characters, hash.
    rec.write("2026-01-01T00:00:00+08:00\tm\thttp://a.test/2\t2.txt\t5\t" + QByteArray(64, 'c') + "\n");
    // A crash in the middle of the last line.
    rec.write(common::formatRecordLine(e).left(40));
    rec.close();
    const QList<RecordEntry> entries = common::readCollectionRecord(dir.path());
    // Only the first appended line and the hand-written one parse.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1].fileName, QString("2.txt"));
    // The offset written in the text survives parsing: +08:00 is 28800 seconds.
    QCOMPARE(entries[1].time.offsetFromUtc(), 8 * 3600);
    // The next append starts a fresh line after the partial one, which stays skipped.
    e.fileName = "3.txt";
    // If the new line were glued onto the partial one, both would be lost and the count would stay
    // at 2.
    QVERIFY(common::appendRecordLine(dir.path(), e));
    const QList<RecordEntry> after = common::readCollectionRecord(dir.path());
    QCOMPARE(after.size(), 3);
    QCOMPARE(after[2].fileName, QString("3.txt"));
}

// A tab inside mode and CR LF inside source must add neither fields nor lines.
void TestCollectionRecord::fieldsCannotBreakTheLine()
{
    RecordEntry e;
    e.time = QDateTime(QDate(2026, 5, 1), QTime(8, 30), QTimeZone(8 * 3600));
    e.mode = "a\tb";
    e.source = "http://x.test/\r\nnext";
    e.fileName = "n.txt";
    e.sha256 = QByteArray(64, 'd');
    // characters keeps its default; only the separators matter here.
    const QByteArray line = common::formatRecordLine(e);
    QCOMPARE(line.count('\n'), 1);
    // Five tabs mean six fields, so the tab embedded in mode did not survive as a separator.
    QCOMPARE(line.count('\t'), 5);
    // The time is written as ISO 8601 with its UTC offset.
    QVERIFY(line.startsWith("2026-05-01T08:30:00+08:00\t"));
    // chopped(1) drops the trailing newline, because parseRecordLine takes one line without it.
    // The result is empty when the line does not parse.
    const auto back = common::parseRecordLine(QString::fromUtf8(line.chopped(1)));
    QVERIFY(back);
    // Each of the two control characters became one space.
    QCOMPARE(back->source, QString("http://x.test/  next"));
}


// A file that grows by appends: each line holds the whole file's hash and size, also when an
// append changes the file's encoding or another hand changed it in between.
void TestCollectionRecord::growingFileCarriesOn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("合并.txt");
    QStringEncoder enc("GB18030");
    // Mirrors every byte written, recorded or not, so the expected hash and count cover the whole
    // file.
    QByteArray whole;
    common::GrowingFileRecord record;
    const auto append = [&](const QByteArray &bytes, bool recorded) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(bytes);
        f.close();
        whole += bytes;
        if (recorded) {
            // recordAppend gets only the new bytes, yet the line it writes must describe the whole
            // file.
            QVERIFY(record.recordAppend(path, bytes, "逐页采集表格", "http://a.test/"));
        }
    };
    append("ascii only\r\n", true);         // valid UTF-8 so far
    append(enc.encode(u"第二页 表格\r\n"), true); // now GB18030 as a whole
    append(enc.encode(u"第三页\r\n"), true);
    // Not recorded, yet the next recorded line must still hash and count this hand-written part.
    append("edited by hand\r\n", false);
    append(enc.encode(u"第四页\r\n"), true);
    const QList<RecordEntry> entries = common::readCollectionRecord(dir.path());
    // Four recorded appends give four lines; the hand edit adds none.
    QCOMPARE(entries.size(), 4);
    const RecordEntry &last = entries.last();
    QCOMPARE(last.sha256, QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex());
    // The whole file is decoded as GB18030, including its ASCII parts, which read the same in it.
    QCOMPARE(last.characters, qint64(QString(QStringDecoder("GB18030").decode(whole)).size()));
    // The third line counts the three appends before the hand edit: 12 + 8 + 5 = 25 characters.
    QCOMPARE(entries[2].characters, qint64(QString("ascii only\r\n第二页 表格\r\n第三页\r\n").size()));
}

// The newest file per source, through a record that grows, ends in a partial line, or is replaced
// by a shorter one between two look-ups.
void TestCollectionRecord::lastFileOfASource()
{
    QTemporaryDir dir;
    // Each call appends one line for the given source and file name, stamped with the current
    // time.
    const auto add = [&](const QString &source, const QString &name) {
        RecordEntry e;
        e.time = QDateTime::currentDateTime();
        e.mode = "m";
        e.source = source;
        e.fileName = name;
        e.sha256 = QByteArray(64, 'a');
        QVERIFY(common::appendRecordLine(dir.path(), e));
    };
    // With no record file yet, the answer is an empty string.
    QCOMPARE(common::lastRecordedFile(dir.path(), "http://a/1"), QString());
    add("http://a/1", "一.txt");
    add("http://a/2", "二.txt");
    QCOMPARE(common::lastRecordedFile(dir.path(), "http://a/1"), QString("一.txt"));
    // An empty source matches no line, even though lines exist.
    QCOMPARE(common::lastRecordedFile(dir.path(), ""), QString());

    // A later line for the same source wins, so the newest file is the last one in file order.
    add("http://a/1", "一1.txt");
    QFile rec(common::collectionRecordPath(dir.path()));
    QVERIFY(rec.open(QIODevice::Append));
    // This line has no newline and too few fields, so it must be skipped; a/2 still gives its
    // earlier file.
    rec.write("2026-01-01T00:00:00\tm\thttp://a/2\t半"); // a line still being written
    rec.close();
    QCOMPARE(common::lastRecordedFile(dir.path(), "http://a/1"), QString("一1.txt"));
    QCOMPARE(common::lastRecordedFile(dir.path(), "http://a/2"), QString("二.txt"));

    // Removing the record and then writing a shorter one checks that the look-up answers from the
    // current file only, not from lines of the old, longer one.
    QVERIFY(QFile::remove(common::collectionRecordPath(dir.path())));
    QCOMPARE(common::lastRecordedFile(dir.path(), "http://a/1"), QString());
    add("http://a/3", "三.txt");
    // a/1 appeared only in the removed record.
    QCOMPARE(common::lastRecordedFile(dir.path(), "http://a/1"), QString());
    QCOMPARE(common::lastRecordedFile(dir.path(), "http://a/3"), QString("三.txt"));
}

// Builds main around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCollectionRecord)
#include "tst_collection_record.moc"
