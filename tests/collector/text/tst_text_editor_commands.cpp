/*
 * Runs the editor commands against an in-memory PlainEditorBuffer and a ScriptedPrompter from the
 * test doubles. The prompter replays the answers queued in inputs, with std::nullopt as a
 * cancelled prompt, and records the titles and messages shown. Each test sets the text and
 * selection, runs a command, then checks the text, the selection or what the prompter recorded.
 * The last tests cover saving to an output file, read back with readAnsiFile, and formatting pages
 * collected from a browser.
 */
#include "collector/text/editor_commands.h"
#include "common/text/ansi_file.h"
#include "test_doubles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quillmoss;
using namespace quillmoss::text;

class TstTextEditorCommands : public QObject {
    Q_OBJECT
private slots:
    void pasteOverwritesByAnsiWidth()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("abcdef");
        // With no selection, pasting at the caret overwrites as many characters as the pasted
        // text's ANSI width. The two wide characters replace abcd, leaving ef, and the caret ends
        // after them at 2.
        pasteOver(ed, QStringLiteral("中文"));
        QCOMPARE(ed.text(), QStringLiteral("中文ef"));
        QCOMPARE(ed.selectionStart(), 2);
        // With a selection only the selection is replaced; near the end it stops at the end.
        ed.setText("abc");
        // A one-character selection (b) is replaced by all of XYZ, not cut to the selection's
        // width.
        ed.setSelection(1, 1);
        pasteOver(ed, "XYZ");
        QCOMPARE(ed.text(), QString("aXYZc"));
        // At 4 only the trailing c is left to overwrite, so 1234 replaces it and the rest runs
        // past the end.
        ed.setSelection(4, 0);
        pasteOver(ed, "1234");
        QCOMPARE(ed.text(), QString("aXYZ1234"));
    }

    void deleteLines()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("ax\r\nb\r\ncx");
        ScriptedPrompter p;
        // The first answer cancels and must leave the text alone. The second removes every line
        // containing x, along with its line break.
        p.inputs = {std::nullopt, QString("x")};
        deleteLinesContaining(ed, p);
        QCOMPARE(ed.text(), QString("ax\r\nb\r\ncx"));
        deleteLinesContaining(ed, p);
        QCOMPARE(ed.text(), QString("b\r\n"));
        QCOMPARE(p.titles.last(), QString("删除包含某字串的行"));
    }

    void deleteAllLikeIgnoresCase()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("aAbA");
        // With the selected A and no queued answers, every a and A goes, whatever its case, and
        // only b is left.
        ed.setSelection(1, 1);
        ScriptedPrompter p;
        deleteAllLike(ed, p);
        QCOMPARE(ed.text(), QString("b"));
        // Without a selection each character of the answer goes.
        ed.setText("a1b2C3c");
        p.inputs = {QString("12c")};
        deleteAllLike(ed, p);
        // Each of 1, 2 and c is removed wherever it occurs, and c also takes C: a1b2C3c becomes
        // ab3.
        QCOMPARE(ed.text(), QString("ab3"));
    }

    void deleteCount()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("hello WORLD end");
        ed.setSelection(12, 3);
        ScriptedPrompter p;
        // Answers are queued in order: a non-number, then a cancel, then 3.
        p.inputs = {QString("abc"), std::nullopt, QString("3")};
        deleteCountFrom(ed, p); // not a number
        deleteCountFrom(ed, p); // cancelled
        QCOMPARE(ed.text(), QString("hello WORLD end"));
        ed.setSelection(6, 3); // "WOR"
        // With WOR selected at 6, three characters are taken from the selection start.
        deleteCountFrom(ed, p);
        QCOMPARE(ed.text(), QString("hello LD end"));
    }

    void caretDeletions()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("abcdef");
        ed.setSelection(2, 0);
        // With the caret at 2 everything before it goes. Then, at 1, everything after it goes,
        // leaving c.
        deleteBeforeCaret(ed);
        QCOMPARE(ed.text(), QString("cdef"));
        ed.setSelection(1, 0);
        deleteAfterCaret(ed);
        QCOMPARE(ed.text(), QString("c"));
    }

    void junk()
    {
        const QStringList pieces = defaultJunkList().split('|');
        QCOMPARE(pieces.size(), 73);
        // The run below shows that 1, x and the backslash are junk while 0 is not.
        QVERIFY(!pieces.contains("0"));
        QCOMPARE(pieces.last(), QString("\\"));
        engine::PlainEditorBuffer ed;
        ed.setText(QStringLiteral("第1章x正文\\0"));
        ScriptedPrompter p;
        p.inputs = {defaultJunkList()};
        // deleteJunk asks for the list, here answered with the default, and removes each piece
        // wherever it occurs.
        deleteJunk(ed, p);
        QCOMPARE(ed.text(), QStringLiteral("第章正文0"));
    }

    void findAndFindNext()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("aa_aa");
        ed.setSelection(0, 2);
        ScriptedPrompter p;
        QString word = "aa";
        // The search starts after the current selection, so the second aa at 3 is chosen. The next
        // call finds nothing and shows the end message under the title 查找.
        findNext(ed, p, word);
        QCOMPARE(ed.selectionStart(), 3);
        QCOMPARE(ed.selectionLength(), 2);
        findNext(ed, p, word);
        QCOMPARE(p.messages, QStringList{"  查找结束，没有你要找的文字了!   "});
        QCOMPARE(p.titles.last(), QString("查找"));

        // Find asks with the selection as default and ignores letter case.
        ed.setText("xABcab");
        ed.setSelection(0, 0);
        QString none;
        p.inputs = {QString("ab")};
        // An empty word makes findNext prompt for it, with the selection as default, and store the
        // answer back into the word. Letter case is ignored, so AB at 1 is selected.
        findNext(ed, p, none); // an empty word runs Find
        QCOMPARE(none, QString("ab"));
        QCOMPARE(ed.selectionStart(), 1);
    }

    void saveTwiceDoesNotGrow()
    {
        QTemporaryDir dir;
        engine::PlainEditorBuffer ed;
        ed.setText(QStringLiteral("正文"));
        QString output;
        // With no file name nothing is written and output stays empty.
        QVERIFY(!saveToOutputFile(ed, output, dir.path(), QString()));
        QVERIFY(output.isEmpty());
        QVERIFY(saveToOutputFile(ed, output, dir.path(), "a.txt"));
        QCOMPARE(output, dir.filePath("a.txt"));
        // Once output is set, later saves go to that same file and ignore the new name, so
        // other.txt is never made. The text ends with one CRLF, not one per save.
        QVERIFY(saveToOutputFile(ed, output, dir.path(), "other.txt"));
        QCOMPARE(common::readAnsiFile(output).value(), QStringLiteral("正文\r\n"));
        QVERIFY(!QFile::exists(dir.filePath("other.txt")));
    }

    void insertAndGrab()
    {
        engine::PlainEditorBuffer ed;
        ed.setText("xabcx");
        ed.setSelection(1, 3);
        // The text is inserted at the selection end, at 4 here, and abc stays in place.
        appendToSelection(ed, "Title");
        QCOMPARE(ed.text(), QString("xabcTitlex"));
        const QList<BrowserPage> pages{{"http://a/", "  body a ", {"http://a/1", "http://a/2"}},
                                       {"http://b/", QStringLiteral("　b"), {}}};
        const QString rule(50, '=');
        // Each page's URL is framed by two 50-character rules, then its body follows with spaces
        // trimmed, including the full-width space before b.
        QCOMPARE(formatBrowserTexts(pages),
                 rule + "\r\nhttp://a/\r\n" + rule + "\r\nbody a\r\n" + rule + "\r\nhttp://b/\r\n" + rule + "\r\nb\r\n");
        // Links are listed page by page, and a page without links adds nothing.
        QCOMPARE(formatBrowserLinks(pages), QString("http://a/1\r\nhttp://a/2\r\n"));
        QCOMPARE(printFileUrl("/home/u/books", "a b.txt"), QString("file:///home/u/books/a b.txt"));
        // Backslashes become slashes, the trailing separator is not doubled, and a drive path
        // still gets three slashes after file:.
        QCOMPARE(printFileUrl("C:\\books\\", "a.txt"), QString("file:///C:/books/a.txt"));
    }
};

QTEST_GUILESS_MAIN(TstTextEditorCommands)
#include "tst_text_editor_commands.moc"
