/*
 * Adapts a QPlainTextEdit to the EditorBuffer interface, whose texts use CR LF and whose positions
 * count each line break as two. The document itself stores one character per break. Text is
 * converted on the way in and out, and selection positions are mapped by scanning the plain text.
 */
#include "collector/shell/plain_editor.h"

#include <QTextCursor>

namespace quillmoss::shell {

namespace {

QString toCrLf(QString s)
{
    // Cursor selections mark breaks with the paragraph separator, so every separator first becomes
    // \n and then a single CR LF.
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

QString toLf(QString s)
{
    // Only CR LF pairs are folded; a lone CR stays.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

} // namespace

PlainEditor::PlainEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Text1"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QString PlainEditor::text() const
{
    return toCrLf(toPlainText());
}

void PlainEditor::setText(const QString &text)
{
    setPlainText(toLf(text));
}

QString PlainEditor::selectedText() const
{
    return toCrLf(textCursor().selectedText());
}

// The document counts a line break as one character; the buffer counts CR LF as two.
static int toBufferPos(const QString &plain, int docPos)
{
    docPos = qBound(0, docPos, int(plain.size()));
    // Example: in "ab\ncd", document position 4 (before d) has one \n before it, so it maps to
    // buffer position 5.
    return docPos + int(QStringView(plain).left(docPos).count(QLatin1Char('\n')));
}

static int toDocPos(const QString &plain, int bufferPos)
{
    int buffer = 0;
    for (int i = 0; i < plain.size(); ++i) {
        const int width = plain.at(i) == QLatin1Char('\n') ? 2 : 1;
        // Each \n spans two buffer units, and the first character whose span passes bufferPos is
        // returned. So buffer 3, inside the CR LF of the example above, maps to the break at 2; a
        // negative position maps to 0 and a position past the end maps to the length.
        if (buffer + width > bufferPos) {
            return i;
        }
        buffer += width;
    }
    return int(plain.size());
}

int PlainEditor::selectionStart() const
{
    return toBufferPos(toPlainText(), textCursor().selectionStart());
}

int PlainEditor::selectionLength() const
{
    const QString plain = toPlainText();
    const QTextCursor c = textCursor();
    return toBufferPos(plain, c.selectionEnd()) - toBufferPos(plain, c.selectionStart());
}

void PlainEditor::setSelection(int start, int length)
{
    const QString plain = toPlainText();
    QTextCursor c = textCursor();
    c.setPosition(toDocPos(plain, start));
    // A negative length gives an empty selection at start.
    c.setPosition(toDocPos(plain, start + qMax(0, length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void PlainEditor::replaceSelection(const QString &text)
{
    textCursor().insertText(toLf(text));
}

} // namespace quillmoss::shell
