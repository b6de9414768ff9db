/*
 * Drives FindReplace over a PlainEditorBuffer, with a ScriptedPrompter recording its messages. Its
 * options hold find and replace text, regex, matchCase, direction, and two flags named option1 and
 * option2. option1 acts as whole word in plain mode and as all matches in regex mode. find selects
 * a match and updates matchPos, foundCount and replacedCount, while replace changes the selected
 * match and searches on. Given a DirectoryFiles list and option2, the search runs through the
 * folder's listed files, saving each edited one. onRemember receives the find and replace texts.
 */
#include "collector/text/find_replace.h"
#include "collector/text/folder_files.h"
#include "collector/text/regex_tools.h"
#include "common/text/ansi_file.h"
#include "test_doubles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quillmoss;
using namespace quillmoss::text;

class TstTextFindReplace : public QObject {
    Q_OBJECT
private slots:
    void wholeWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");
        // Whole word searches for the word with a space on each side, so a word at the start of
        // the text or inside a longer word is not found. matchPos is then 0; otherwise it is the
        // 1-based start of the match, here the space at index 1.
        QTest::newRow("between spaces") << "a cat sat" << 2;
        QTest::newRow("at the start") << "cat sat" << 0;
        QTest::newRow("part of a word") << "a cats" << 0;
    }
    void wholeWord()
    {
        QFETCH(QString, text);
        QFETCH(int, found);
        engine::PlainEditorBuffer ed;
        ed.setText(text);
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        fr.options.findText = "cat";
        fr.options.option1 = true;
        fr.find();
        QCOMPARE(fr.matchPos(), found);
        if (found) {
            QCOMPARE(ed.selectedText(), QString(" cat "));
            QVERIFY(fr.findIsNext());
            fr.options.replaceText = "dog";
            fr.replace();
            // The spaces are part of the match, so replacing with dog joins the words: adogsat.
            QCOMPARE(ed.text(), QString("adogsat"));
        }
    }

    void tokensFindLineBreaks()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("a\r\nb\r\nc");
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        // ^回车符 and ^制表位 stand for a line break and a tab, so replaceAll turns each CRLF into one
        // tab.
        fr.options.findText = "^回车符";
        fr.options.replaceText = "^制表位";
        fr.replaceAll();
        QCOMPARE(ed.text(), QString("a\tb\tc"));
        // With whole word the token is taken literally.
        ed.setText("x ^回车符 y\r\n");
        // With whole word on, the token is matched as literal text with its spaces, and the
        // trailing CRLF is not touched.
        fr.options.option1 = true;
        fr.options.replaceText = "Z";
        fr.replaceAll();
        QCOMPARE(ed.text(), QString("xZy\r\n"));
    }

    void backwardSearchEndsBeforeCaret()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("xxxxxxxxab");  // "ab" is characters 9 and 10
        ed.setSelection(10, 0);
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        fr.options.findText = "ab";
        fr.options.direction = FindDirection::Backward;
        // Backward search looks only within the first caret-minus-one characters, so ab ending at
        // 10 is not found and matchPos stays 0.
        fr.find();
        QCOMPARE(fr.matchPos(), 0);
        ed.setText("xxxxxxxabx");  // ends at character 9: inside the first 9
        ed.setSelection(10, 0);
        fr.find();
        // matchPos is 1-based and selectionStart 0-based, hence 8 and 7 for the same match.
        QCOMPARE(fr.matchPos(), 8);
        QCOMPARE(ed.selectionStart(), 7);
    }

    void replaceThenFindContinues()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("aaaa");
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        fr.options.findText = "aa";
        fr.options.replaceText = "a";
        fr.find();
        QCOMPARE(ed.selectionStart(), 0);
        // replace swaps the selected aa for a and then searches on, which is why foundCount
        // reaches 2 after one find and one replace.
        fr.replace();
        QCOMPARE(ed.text(), QString("aaa"));
        QCOMPARE(ed.selectionStart(), 1); // the next find starts after position 1
        QCOMPARE(fr.replacedCount(), 1);
        QCOMPARE(fr.foundCount(), 2);
        fr.options.findText = "a";
        // findTextEdited zeroes both counts and clears the find-is-next state, but keeps matchPos,
        // so the new word is sought from the old place.
        fr.findTextEdited();
        QCOMPARE(fr.foundCount(), 0);
        QCOMPARE(fr.replacedCount(), 0);
        QCOMPARE(fr.matchPos(), 2); // the position survives the edit
        QVERIFY(!fr.findIsNext());
    }

    void endMessageAndRemember()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("abc");
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        QStringList remembered;
        fr.onRemember = [&](const QString &f, const QString &r) { remembered << f + "|" + r; };
        fr.options.findText = "b";
        fr.options.replaceText = "B";
        fr.find();
        // The second find has no further b, so the search ends. The end message reports the
        // counts, onRemember gets b|B once, replace is disabled and foundCount returns to 0.
        fr.find();
        QCOMPARE(p.messages, QStringList{"已经查找结束，共找到1处该字符，并替换掉0处  "});
        QCOMPARE(p.titles.value(0), QString("查找替换"));
        QCOMPARE(remembered, QStringList{"b|B"});
        QVERIFY(!fr.replaceEnabled());
        QCOMPARE(fr.foundCount(), 0);
    }

    void regexCaseAndAll()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("xAB ab Ab");
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        fr.options.regex = true;
        fr.options.findText = "ab";
        // Regex search ignores case until matchCase is set, and with option1 off it selects one
        // match and shows no message.
        fr.find();
        QCOMPARE(ed.selectionStart(), 1);
        QVERIFY(p.messages.isEmpty()); // first match only, no message
        fr.options.matchCase = true;
        // Searching on from the AB selection with matchCase skips nothing lowercase: ab at 4 is
        // next.
        fr.find();
        QCOMPARE(ed.selectionStart(), 4);
        fr.options.matchCase = false;
        fr.options.option1 = true;
        // option1 in regex mode takes every match. The message counts 3 and the last match, Ab at
        // 7, stays selected.
        fr.find();
        QCOMPARE(ed.selectionStart(), 7);
        QCOMPARE(p.messages.last(), QString("成功找到 3 项匹配项!   "));
    }

    void regexReplaceWithReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("global");
        QTest::addColumn<QString>("expected");
        QTest::newRow("groups swapped") << "第1章 甲" << "第(\\d+)章 (\\S+)" << "$2-$1" << false << "甲-1";
        // $& inserts the whole match and $$ a single dollar.
        QTest::newRow("dollar and whole") << "ab ab" << "ab" << "[$&]$$" << true << "[ab]$ [ab]$";
        QTest::newRow("first only") << "ab ab" << "ab" << "x" << false << "x ab";
        // $` and $' insert the text before and after the match, here < and >.
        QTest::newRow("before and after") << "<a>" << "a" << "$`$'" << false << "<<>>";
        // A reference to a missing group stays literal, and $10 with only one group reads as $1
        // followed by 0.
        QTest::newRow("missing group stays") << "ab" << "(a)b" << "$2$1$10" << false << "$2aa0";
        QTest::newRow("named group") << "k=v" << "(?<key>\\w)=(?<val>\\w)" << "$<val>=$<key>" << false << "v=k";
        // Without multiline, $ matches only at the very end, so only the last a changes.
        QTest::newRow("dollar at end is end of text") << "a\r\na" << "a$" << "b" << true << "a\r\nb";
        QTest::newRow("unicode escape") << "中x" << "\\u4E2D" << "y" << false << "yx";
        // Empty matches before, between and after the characters each get a replacement.
        QTest::newRow("empty matches") << "ab" << "x*" << "-" << true << "-a-b-";
    }
    void regexReplaceWithReferences()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(bool, global);
        QFETCH(QString, expected);
        engine::PlainEditorBuffer ed;
        ed.setText(text);
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        fr.options.regex = true;
        fr.options.matchCase = true;
        fr.options.findText = pattern;
        fr.options.replaceText = replacement;
        fr.options.option1 = global;
        // With nothing found first, one replace still changes the first match, or every match when
        // option1 is set, and shows no message.
        fr.replace();
        QCOMPARE(ed.text(), expected);
        QVERIFY(p.messages.isEmpty());
    }

    void regexMultiLineEndsLinesAtCrLf()
    {
        // The second value in the options pair turns on multiline, where ^ and $ also match at
        // CRLF line ends.
        const QRegularExpression re = ecmaRegExp("^b$", {false, true});
        QVERIFY(re.match("a\r\nb\r\nc").hasMatch());
        QVERIFY(!ecmaRegExp("^b$", {false, false}).match("a\r\nb\r\nc").hasMatch());
    }

    void malformedRegexChangesNothing()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("abc");
        ed.setSelection(1, 1);
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        fr.options.regex = true;
        fr.options.findText = "a(b";
        fr.options.replaceText = "x";
        // A pattern that does not compile leaves text and selection as they were. Each call shows
        // one message; the first names the regex error and quotes the pattern.
        fr.replace();
        fr.find();
        QCOMPARE(ed.text(), QString("abc"));
        QCOMPARE(ed.selectionStart(), 1);
        QCOMPARE(p.messages.size(), 2);
        QVERIFY(p.messages[0].startsWith("正则表达式有误"));
        QVERIFY(p.messages[0].contains("a(b"));
        QCOMPARE(fr.foundCount(), 0);
    }

    void emptyEditorInRegexModeDoesNothing()
    {
        engine::PlainEditorBuffer ed;
        ScriptedPrompter p;
        FindReplace fr(ed, p);
        fr.options.regex = true;
        fr.options.findText = "(";
        fr.options.option1 = true;
        // An empty buffer ends both calls before any message, even for a pattern that would not
        // compile.
        fr.find();
        fr.replace();
        QVERIFY(p.messages.isEmpty());
    }

    void folderWalk()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt"), c = dir.filePath("c.txt");
        QVERIFY(common::writeAnsiFile(a, QStringLiteral("猫 one\r\n")));
        QVERIFY(common::writeAnsiFile(b, QStringLiteral("no match here\r\n")));
        QVERIFY(common::writeAnsiFile(c, QStringLiteral("猫 two")));
        QVERIFY(common::writeAnsiFile(dir.filePath("skip.htm"), QStringLiteral("猫")));
        const QDateTime bTime = QFileInfo(b).lastModified();

        engine::FixedFolder pane(dir.path());
        engine::PlainEditorBuffer ed;
        DirectoryFiles files(pane, ed);
        // Only the three .txt files are listed, so skip.htm is never opened or changed.
        QCOMPARE(files.files(), (QStringList{a, b, c}));
        QVERIFY(files.openInEditor(a));

        ScriptedPrompter p;
        FindReplace fr(ed, p, &files);
        int remembered = 0;
        fr.onRemember = [&](const QString &, const QString &) { ++remembered; };
        fr.options.findText = "猫";
        fr.options.replaceText = "狗";
        // option2 carries the search across the folder. After a.txt is edited and saved, the
        // search opens the next file with a match, passing over b.txt.
        fr.options.option2 = true;
        fr.find();
        fr.replace(); // a.txt edited; its search then runs on into c.txt past b.txt
        QCOMPARE(files.editorFile(), c);
        QCOMPARE(ed.selectedText(), QStringLiteral("猫"));
        QVERIFY(fr.replaceEnabled());
        QCOMPARE(remembered, 2);
        QCOMPARE(common::readAnsiFile(a).value(), QStringLiteral("狗 one\r\n"));
        QCOMPARE(QFileInfo(b).lastModified(), bTime); // unchanged files are not rewritten
        // The second replace edits c.txt, the last file, so the end message appears once. The
        // saved file gains a trailing CRLF.
        fr.replace();
        QCOMPARE(p.messages.size(), 1);
        QVERIFY(p.messages[0].startsWith("已经查找结束"));
        QCOMPARE(common::readAnsiFile(c).value(), QStringLiteral("狗 two\r\n"));
        QCOMPARE(common::readAnsiFile(dir.filePath("skip.htm")).value(), QStringLiteral("猫"));
    }

    void foreignTextIsNeverWrittenIntoAFile()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt");
        QVERIFY(common::writeAnsiFile(a, QStringLiteral("file a\r\n")));
        QVERIFY(common::writeAnsiFile(b, QStringLiteral("file b\r\n")));
        engine::FixedFolder pane(dir.path());
        engine::PlainEditorBuffer ed;
        DirectoryFiles files(pane, ed);
        QVERIFY(files.openInEditor(a));
        // Collected text replaces the file's text: the window tells the list to forget.
        ed.setText("collected text");
        // forget drops the editor's link to a.txt. A folder search that finds nothing then
        // rewrites neither file and leaves the collected text in place.
        files.forget();
        ScriptedPrompter p;
        FindReplace fr(ed, p, &files);
        fr.options.findText = "zzz";
        fr.options.option2 = true;
        fr.find();
        QCOMPARE(common::readAnsiFile(a).value(), QStringLiteral("file a\r\n"));
        QCOMPARE(common::readAnsiFile(b).value(), QStringLiteral("file b\r\n"));
        QCOMPARE(ed.text(), QString("collected text"));
        QCOMPARE(p.messages.size(), 1);

        // Without the folder box, the search of a file that is not the last says the user ended it.
        QVERIFY(files.openInEditor(a));
        fr.options.option2 = false;
        // a.txt has no zzz and b.txt would come after it, so the search ends with the user-ended
        // message and a count of 0.
        fr.find();
        QVERIFY(p.messages.last().startsWith("用户自己结束，共找到0处"));
    }
};

QTEST_GUILESS_MAIN(TstTextFindReplace)
#include "tst_text_find_replace.moc"
