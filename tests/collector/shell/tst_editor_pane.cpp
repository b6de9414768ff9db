/*
 * Exercises EditorPane, a plain-text widget whose text() reports every line break as CR LF while
 * the widget itself holds LF, and whose selection positions count each CR LF as two. Under
 * setPaced(true) the pane keeps the latest text apart from what is laid out, and shows it later
 * from the event loop or at once when pacing ends. Find and replace run over the pane through
 * FindReplace with a scripted prompter. Dropped files or text arrive as drag events sent to its
 * viewport.
 */
#include "collector/shell/panes/editor_pane.h"
#include "collector/text/find_replace.h"
#include "common/text/ansi_file.h"
#include "test_doubles.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillmoss;

class TstEditorPane : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs the text given to setText with what text() must return. A lone LF, a lone CR
    // and the paragraph separator U+2029 each become CR LF, while the line separator U+2028, NBSP
    // and tab pass through. In "a\r\r\nb" the lone CR and the CR LF are two breaks, so two CR LF
    // pairs come out.
    void crLfRoundTrip_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("crlf") << "a\r\nb\r\n" << "a\r\nb\r\n";
        QTest::newRow("empty lines") << "\r\n\r\nx" << "\r\n\r\nx";
        QTest::newRow("lone lf") << "a\nb" << "a\r\nb";
        QTest::newRow("nbsp and tab kept") << QStringLiteral("a\u00A0\tb") << QStringLiteral("a\u00A0\tb");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("lone cr") << "a\rb\r" << "a\r\nb\r\n";
        QTest::newRow("cr cr lf") << "a\r\r\nb" << "a\r\n\r\nb";
        QTest::newRow("paragraph and line separators")
            << QStringLiteral("a\u2029b\u2028c") << QStringLiteral("a\r\nb\u2028c");
    }
    // The same text whether the widget shows it at once or a run's pacing holds it back.
    void crLfRoundTrip()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        shell::EditorPane ed;
        QCOMPARE(ed.objectName(), QString("Text1"));
        ed.setText(in);
        QCOMPARE(ed.text(), out);

        shell::EditorPane paced;
        paced.setPaced(true);
        // Under pacing the first text is laid out at once and the second is held: text() already
        // answers with the held text while the widget still shows the first.
        paced.setText("shown at once");
        paced.setText(in);
        QCOMPARE(paced.text(), out);
        QCOMPARE(paced.toPlainText(), QString("shown at once"));
        // Ending pacing lays out the held text, so the widget then holds what the unpaced pane
        // holds.
        paced.setPaced(false);
        QCOMPARE(paced.toPlainText(), ed.toPlainText());
        QCOMPARE(paced.text(), out);
    }

    // A run's stream of texts is laid out a few times, the latest always last; anything that
    // reads or edits the widget works on the latest text.
    void pacedTextsShowTheLatest()
    {
        shell::EditorPane ed;
        ed.setPaced(true);
        // shownTexts() counts layouts, so the test measures differences from this baseline.
        const int before = ed.shownTexts();
        for (int i = 1; i <= 200; ++i) {
            ed.setText(QString("entry %1\nbody").arg(i));
        }
        // Of 200 texts only the first is laid out at once and the other 199 are held, yet text()
        // already gives the last, with its LF reported as CR LF.
        QCOMPARE(ed.shownTexts() - before, 1);
        QCOMPARE(ed.text(), QString("entry 200\r\nbody"));
        // The held text is laid out from the event loop; textChanged marks that second layout, and
        // the widget holds LF where text() shows CR LF.
        QSignalSpy shown(&ed, &QPlainTextEdit::textChanged);
        QVERIFY(shown.wait(5000));
        QCOMPARE(ed.toPlainText(), QString("entry 200\nbody"));
        QCOMPARE(ed.shownTexts() - before, 2);

        ed.setText("first");
        ed.setText("ab\r\ncd");
        // Selecting while a text is held uses the held text's positions: in "ab\r\ncd", position 4
        // is the "c", after a CR LF counted as two.
        ed.setSelection(4, 2);
        QCOMPARE(ed.selectedText(), QString("cd"));
        ed.setText("x");
        ed.setText("yz");
        ed.setSelection(0, 2);
        // replaceSelection also edits the held "yz" rather than the shown widget, leaving "q".
        ed.replaceSelection("q");
        QCOMPARE(ed.text(), QString("q"));
        ed.setText("last one");
        ed.setPaced(false);
        QCOMPARE(ed.toPlainText(), QString("last one"));
    }

    // In "ab\r\ncd\r\n\r\nef" the letters sit at 0, 1, 4, 5, 10 and 11, and each CR LF takes two
    // positions, so the text is 12 long.
    void positionsCountCrLfAsTwo()
    {
        shell::EditorPane ed;
        ed.setText("ab\r\ncd\r\n\r\nef");
        ed.setSelection(4, 2);
        QCOMPARE(ed.selectedText(), QString("cd"));
        QCOMPARE(ed.selectionStart(), 4);
        QCOMPARE(ed.selectionLength(), 2);
        ed.setSelection(1, 7);
        QCOMPARE(ed.selectedText(), QString("b\r\ncd\r\n"));
        QCOMPARE(ed.selectionLength(), 7);
        // A length that runs past the end is cut at the end: from 10, five positions give only
        // "ef".
        ed.setSelection(10, 5);
        QCOMPARE(ed.selectedText(), QString("ef"));
        // The four-position replacement ends at 10 + 4 = 14, which is where the selection start
        // lands.
        ed.replaceSelection("X\r\nY");
        QCOMPARE(ed.text(), QString("ab\r\ncd\r\n\r\nX\r\nY"));
        QCOMPARE(ed.selectionStart(), 14);
        // Every position that is not inside a CR LF maps to a document position and back to
        // itself.
        for (int i = 0; i <= 14; ++i) {
            const int d = ed.toDocument(i);
            if (i != 3 && i != 7 && i != 9 && i != 12) { // between CR and LF
                QCOMPARE(ed.toLogical(d), i);
            }
        }
    }

    void findReplaceOnTheWidget()
    {
        shell::EditorPane ed;
        // The first 猫 is at 5: 一 is at 0, the CR LF takes 1 and 2, 二 is at 3 and the space at 4.
        ed.setText("一\r\n二 猫\r\n三 猫");
        ScriptedPrompter p;
        text::FindReplace fr(ed, p);
        fr.options.findText = "猫";
        fr.options.replaceText = "^回车符";
        fr.find();
        QCOMPARE(ed.selectionStart(), 5);
        // replace swaps the selected match for a line break, as the expected text shows, and then
        // selects the next match.
        fr.replace();
        QCOMPARE(ed.text(), QString("一\r\n二 \r\n\r\n三 猫"));
        QCOMPARE(ed.selectedText(), QString("猫"));
        // Replacing the whole text is one edit that undo takes back.
        fr.replaceAll();
        QCOMPARE(ed.text(), QString("一\r\n二 \r\n\r\n三 \r\n"));
        ed.undo();
        QCOMPARE(ed.text(), QString("一\r\n二 \r\n\r\n三 猫"));
    }

    void dropFilesKeepsTheLast()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 1; i <= 3; ++i) {
            paths << dir.filePath(QString("f%1.txt").arg(i));
            QVERIFY(common::writeAnsiFile(paths.last(), QStringLiteral("文件%1").arg(i)));
        }
        shell::EditorPane ed;
        ed.setText("old");
        QSignalSpy replaced(&ed, &shell::EditorPane::textReplaced);
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths) {
            urls << QUrl::fromLocalFile(p);
        }
        mime.setUrls(urls);
        // Files dropped together: drag enter is accepted, and the drop loads only the last file,
        // replacing the text once with a copy action.
        QDragEnterEvent enterFiles(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed.viewport(), &enterFiles);
        QVERIFY(enterFiles.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed.viewport(), &drop);
        QCOMPARE(ed.text(), QStringLiteral("文件3"));
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(drop.dropAction(), Qt::CopyAction);

        QMimeData textMime;
        textMime.setText("T");
        // The test drops at (5, 5) yet expects the selection "件" at 1 in "文件3" to be replaced,
        // giving "文T3", with the drop reported as a move.
        ed.setSelection(1, 1);
        QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &textMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed.viewport(), &enterText);
        QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &textMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed.viewport(), &textDrop);
        QCOMPARE(ed.text(), QStringLiteral("文T3"));
        QCOMPARE(textDrop.dropAction(), Qt::MoveAction);

        // Image data alone is refused at drag enter.
        QMimeData other;
        other.setData("image/png", "x");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed.viewport(), &enter);
        QVERIFY(!enter.isAccepted());
    }
};

QTEST_MAIN(TstEditorPane)
#include "tst_editor_pane.moc"
