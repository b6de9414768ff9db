/*
 * Tests batch renaming. renamedNames computes new names for a list under a RenameOp and its
 * options. renameCommand asks a prompter for any options the operation needs, then returns a
 * BatchJob that renames a DirFileList's files on disk, or null when the input is refused. A job
 * runs either after start, ending in finished, or at once through runToEnd, and refreshes the list
 * when done.
 */
#include "collector/files/rename.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::files;

namespace {
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    // Each call creates or truncates the file and fills it with the given bytes, which later
    // checks read back to tell files apart.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestFilesRename : public QObject {
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("largest");
        QTest::addColumn<QStringList>("in");
        QTest::addColumn<QStringList>("out");
        const auto Num = int(RenameOp::NumeralsToDigits);
        const auto Dig = int(RenameOp::DigitsToNumerals);
        // Numerals are replaced from the largest value down, so 二十八 becomes 28 before 二十 or 二 can
        // match inside it; names without numerals pass unchanged.
        QTest::newRow("numerals: largest first") << Num << "" << "" << 28
                                                 << QStringList{"第二十八章.txt", "第二章.txt", "第二十章.txt", "序.txt"}
                                                 << QStringList{"第28章.txt", "第2章.txt", "第20章.txt", "序.txt"};
        // Only values up to largest are looked for: with 10, 二十八 is not matched as a whole, but
        // the 十 inside it becomes 10.
        QTest::newRow("numerals above the largest stay partly")
            << Num << "" << "" << 10 << QStringList{"第二十八章.txt"} << QStringList{"第二10八章.txt"};
        // A largest of 200 covers hundreds, and 零 is read as in getnum, giving 105.
        QTest::newRow("numerals with hundreds") << Num << "" << "" << 200 << QStringList{"第一百零五回.txt"}
                                                << QStringList{"第105回.txt"};
        // Digits are found as substrings, not as whole numbers: the 28 inside 128 is converted and
        // the leading 1 stays, while the 0 in a0 is left.
        QTest::newRow("digits matched as text") << Dig << "" << "" << 28 << QStringList{"第28章.txt", "第128章.txt", "a0.txt"}
                                                << QStringList{"第二十八章.txt", "第1二十八章.txt", "a0.txt"};
        QTest::newRow("replace blank by nothing") << int(RenameOp::Replace) << " " << "" << 0
                                                  << QStringList{"a b c.txt", "d.txt"} << QStringList{"abc.txt", "d.txt"};
        // Replacement ignores case and reaches into the extension.
        QTest::newRow("replace extension, case ignored")
            << int(RenameOp::Replace) << "txt" << "htm" << 0 << QStringList{"a.TXT"} << QStringList{"a.htm"};
        // Case changes cover the whole name, extension included.
        QTest::newRow("lower") << int(RenameOp::Lower) << "" << "" << 0 << QStringList{"AbC.TXT"} << QStringList{"abc.txt"};
        QTest::newRow("upper") << int(RenameOp::Upper) << "" << "" << 0 << QStringList{"AbC.txt"} << QStringList{"ABC.TXT"};
        // Half width folds the full-width digits and the full-width full stop, which turns ．txt
        // into a real extension.
        QTest::newRow("half width") << int(RenameOp::HalfWidth) << "" << "" << 0 << QStringList{"第１２章．txt"}
                                    << QStringList{"第12章.txt"};
    }
    void names()
    {
        QFETCH(int, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, largest);
        QFETCH(QStringList, in);
        QFETCH(QStringList, out);
        QCOMPARE(renamedNames(RenameOp(op), in, {a, b, largest}), out);
    }

    void numbering_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("9 files") << 9 << "0.txt" << "8.txt";
        // Numbers start at 0 and are padded to the digit count of the file count, and the .htm
        // extension becomes .txt.
        QTest::newRow("10 files") << 10 << "00.txt" << "09.txt";
        QTest::newRow("25 files") << 25 << "00.txt" << "24.txt";
        // Padding follows the count, not the last index: 100 files give 000 to 099.
        QTest::newRow("100 files") << 100 << "000.txt" << "099.txt";
    }
    void numbering()
    {
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QStringList in;
        for (int i = 0; i < count; ++i) {
            in << QStringLiteral("n%1.htm").arg(i);
        }
        const QStringList out = renamedNames(RenameOp::Number, in);
        QCOMPARE(out.first(), first);
        QCOMPARE(out.last(), last);
    }

    void renameNeverOverwrites()
    {
        QTemporaryDir dir;
        touch(dir.filePath("A.txt"), "upper");
        touch(dir.filePath("a.txt"), "lower");
        touch(dir.filePath("b？.txt"), "q");
        touch(dir.filePath("C.txt"), "c");
        DirFileList list(dir.path());
        ScriptedPrompter p;
        // Lower case: A.txt -> a.txt exists and is refused; C.txt -> c.txt goes.
        BatchJob *job = renameCommand(int(RenameOp::Lower), list, p, this);
        QVERIFY(job);
        // The spy is created before start, so a finished signal cannot be sent before it is
        // watched.
        QSignalSpy finished(job, &BatchJob::finished);
        job->start();
        QVERIFY(finished.wait(5000));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"A.txt", "a.txt", "b？.txt", "c.txt"}));
        QFile upper(dir.filePath("a.txt"));
        QVERIFY(upper.open(QIODevice::ReadOnly));
        // a.txt still holds its own bytes, so the refused rename left it untouched.
        QCOMPARE(upper.readAll(), QByteArray("lower"));
        QCOMPARE(p.messages.last(), QStringLiteral("  批量改名结束!   "));
        // The job refreshes the list itself once it is done.
        QVERIFY(list.refreshCount() > 0);

        // Half width: ？ would become "?", a character names must not hold.
        list.refresh();
        job = renameCommand(int(RenameOp::HalfWidth), list, p, this);
        // runToEnd does the whole batch before returning, so the check below needs no wait.
        job->runToEnd();
        QVERIFY(QFile::exists(dir.filePath("b？.txt")));
    }

    void replaceAndNumeralPrompts()
    {
        QTemporaryDir dir;
        touch(dir.filePath("第二章.txt"));
        touch(dir.filePath("x y.txt"));
        DirFileList list(dir.path());
        ScriptedPrompter p;
        // Inputs are used one per renameCommand call, in order. A blank and a text without = are
        // refused, and " =" replaces blanks by nothing. For the numeral command, abc and -1 are
        // refused and 3 is taken as largest.
        p.inputs = {QString("  "), QString("no equals"), QString(" ="), QString("abc"), QString("-1"), QString("3")};
        QVERIFY(!renameCommand(1, list, p, this));
        // The replace prompt starts from A=B, and its message counts the files in the list.
        QCOMPARE(p.initials.last(), QStringLiteral("A=B"));
        QCOMPARE(p.titles.last(), QStringLiteral("批量改名"));
        QVERIFY(p.messages.last().startsWith(QStringLiteral("    当前文件列表中共包含2 个文件，注意字符A或B")));
        QVERIFY(!renameCommand(1, list, p, this));
        BatchJob *job = renameCommand(1, list, p, this);
        QVERIFY(job);
        job->runToEnd();
        QVERIFY(QFile::exists(dir.filePath("xy.txt")));
        QVERIFY(!renameCommand(2, list, p, this));
        // The numeral prompt starts from 1.
        QCOMPARE(p.initials.last(), QStringLiteral("1"));
        QVERIFY(!renameCommand(2, list, p, this));
        job = renameCommand(2, list, p, this);
        QVERIFY(job);
        job->runToEnd();
        // 第二章 needs only a largest of 3 to become 第2章, and the list shows the new names after the
        // job.
        QCOMPARE(list.fileNames(), QStringList({"xy.txt", "第2章.txt"}));
        // Indexes 0 to 3 end without a message.
        QVERIFY(!p.messages.last().contains(QStringLiteral("批量改名结束")));
    }
};

QTEST_GUILESS_MAIN(TestFilesRename)
#include "tst_files_rename.moc"
