/*
 * Text commands that act on an EditorBuffer directly, most of them reading the whole text,
 * building a new one and handing it back through replaceWholeText so the change is one edit.
 * Commands that need input ask through the Prompter and stop without touching the text when the
 * answer is cancelled or empty. The find word lives in a caller-owned string, so findWithPrompt
 * and findNext share it across calls. The remaining functions only build strings for the caller:
 * the default junk list, the grabbed browser texts and links, and a file URL.
 */
#include "collector/text/editor_commands.h"

#include "collector/text/find_replace.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"

namespace quillmoss::text {

namespace {
const QString kNewLine = QStringLiteral("\r\n");
}

void pasteOver(engine::EditorBuffer &editor, const QString &clip)
{
    // The width is counted in ANSI bytes but used as a character count: for "ab" both are 2, so
    // the two characters after the caret are overwritten.
    if (editor.selectionLength() == 0) {
        editor.setSelection(editor.selectionStart(), int(common::ansiWidth(clip)));
    }
    editor.replaceSelection(clip);
}

void findWithPrompt(engine::EditorBuffer &editor, common::Prompter &prompter, QString &findWord)
{
    // A selection wins over the remembered word as the suggested answer.
    const QString initial = editor.selectionLength() > 0 ? editor.selectedText() : findWord;
    const std::optional<QString> answer =
        prompter.input(QStringLiteral("  请输入要查找的字词：  "), QStringLiteral("查找内容"), initial);
    // Cancel leaves findWord as it was; an empty answer is stored but not searched for.
    if (!answer) {
        return;
    }
    findWord = *answer;
    if (findWord.isEmpty()) {
        return;
    }
    // The search starts at the selection start, so the text already selected can be found again.
    const qsizetype at = editor.text().indexOf(findWord, editor.selectionStart(), Qt::CaseInsensitive);
    if (at >= 0) {
        editor.setSelection(int(at), int(findWord.size()));
    }
}

void findNext(engine::EditorBuffer &editor, common::Prompter &prompter, QString &findWord)
{
    // With no word yet this becomes the prompting find.
    if (findWord.isEmpty()) {
        findWithPrompt(editor, prompter, findWord);
        return;
    }
    // The search begins after the selection: one at 10 of length 3 makes it start at 13. The caret
    // is moved there first, so when nothing is found it rests after the old selection.
    const int from = editor.selectionStart() + editor.selectionLength();
    editor.setSelection(from, 0);
    const qsizetype at = editor.text().indexOf(findWord, from, Qt::CaseSensitive);
    if (at < 0) {
        prompter.info(QStringLiteral("  查找结束，没有你要找的文字了!   "), QStringLiteral("查找"));
        return;
    }
    editor.setSelection(int(at), int(findWord.size()));
}

namespace {
// Removes every occurrence of each piece in list order, letter case ignored; empty pieces, such as
// the one from "a||b", are skipped.
QString removeEach(QString text, const QStringList &pieces)
{
    for (const QString &p : pieces) {
        if (!p.isEmpty()) {
            text.remove(p, Qt::CaseInsensitive);
        }
    }
    return text;
}
} // namespace

void deleteAllLike(engine::EditorBuffer &editor, common::Prompter &prompter)
{
    // A selection means: remove every occurrence of the selected text from the whole text, without
    // asking.
    if (editor.selectionLength() > 0) {
        replaceWholeText(editor, removeEach(editor.text(), {editor.selectedText()}));
        return;
    }
    const std::optional<QString> answer = prompter.input(
        QStringLiteral("    请输入你要删除的所有字符，本程序将按前后顺序对你输入的所有字符逐个进行删除，比如你输入“1234567890”，"
                       "那么本程序将把你当前编辑的文件当中的所有“1”、“2”、……都删除掉，需要注意的是本操作不可恢复!"),
        QStringLiteral("提示"), QStringLiteral("1234567890"));
    if (!answer || answer->isEmpty()) {
        return;
    }
    // Each UTF-16 unit of the answer becomes a piece of its own.
    QStringList chars;
    for (const QChar c : *answer) {
        chars.append(QString(c));
    }
    replaceWholeText(editor, removeEach(editor.text(), chars));
}

void deleteCountFrom(engine::EditorBuffer &editor, common::Prompter &prompter)
{
    const QString sel = editor.selectedText();
    int at = 0;
    if (!sel.isEmpty()) {
        // The start is the first occurrence of the selected text anywhere, letter case ignored,
        // which may lie before the selection; with no selection it is 0.
        const qsizetype found = editor.text().indexOf(sel, 0, Qt::CaseInsensitive);
        at = found < 0 ? editor.selectionStart() : int(found);
    }
    // The caret is put at the start before asking, so the user sees where the deletion will begin.
    editor.setSelection(at, 0);
    const std::optional<QString> answer =
        prompter.input(QStringLiteral("请输入要删除的字串长度值"), QStringLiteral("提示"), QStringLiteral("0"));
    if (!answer) {
        return;
    }
    bool ok = false;
    const int n = answer->trimmed().toInt(&ok);
    // A non-numeric, zero or negative answer deletes nothing.
    if (!ok || n <= 0) {
        return;
    }
    editor.setSelection(at, n);
    editor.replaceSelection(QString());
}

void deleteLinesContaining(engine::EditorBuffer &editor, common::Prompter &prompter)
{
    const std::optional<QString> answer = prompter.input(QStringLiteral("请输入要删除的行中出现的字符串"),
                                                         QStringLiteral("删除包含某字串的行"), editor.selectedText());
    if (!answer || answer->isEmpty()) {
        return;
    }
    const QString text = editor.text();
    QString out;
    out.reserve(text.size());
    // Lines are split at CR LF and those containing the answer, letter case significant, are
    // dropped; every kept line, the last one too, gets a CR LF after it, so a non-empty result
    // always ends in a line break.
    for (const QStringView line : QStringView(text).split(common::kCrLf)) {
        if (!line.contains(*answer, Qt::CaseSensitive)) {
            out += line;
            out += common::kCrLf;
        }
    }
    replaceWholeText(editor, out);
}

void deleteBeforeCaret(engine::EditorBuffer &editor)
{
    // Everything from the start of the text up to the selection start; the selection and what
    // follows it are kept.
    editor.setSelection(0, editor.selectionStart());
    editor.replaceSelection(QString());
}

void deleteAfterCaret(engine::EditorBuffer &editor)
{
    const int start = editor.selectionStart();
    // From the selection start to the end, so the selection is deleted too.
    editor.setSelection(start, int(editor.text().size()) - start);
    editor.replaceSelection(QString());
}

QString defaultJunkList()
{
    QStringList pieces;
    // Digits start at 1, so 0 is not in the list.
    for (char c = '1'; c <= '9'; ++c) {
        pieces.append(QString(QLatin1Char(c)));
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        pieces.append(QString(QLatin1Char(c)));
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        pieces.append(QString(QLatin1Char(c)));
    }
    for (const char c : QByteArrayView("~`@#$%^&*_+\\")) {
        pieces.append(QString(QLatin1Char(c)));
    }
    return pieces.join(u'|');
}

void deleteJunk(engine::EditorBuffer &editor, common::Prompter &prompter)
{
    const std::optional<QString> answer = prompter.input(
        QStringLiteral("请输入可能出现的乱码字符，每个乱码之间用\"|\"隔开!"), QStringLiteral("输入乱码"), defaultJunkList());
    if (!answer || answer->isEmpty()) {
        return;
    }
    // Splitting at "|" means "|" itself can never be removed; empty pieces between two bars are
    // skipped.
    replaceWholeText(editor, removeEach(editor.text(), answer->split(u'|')));
}

bool saveToOutputFile(engine::EditorBuffer &editor, QString &outputFile, const QString &saveFolder,
                      const QString &selectedFileName)
{
    // outputFile is filled only once; later saves keep writing to that path even if the folder or
    // the selected file change.
    if (outputFile.isEmpty() && !selectedFileName.isEmpty()) {
        QString folder = saveFolder;
        if (!folder.isEmpty() && !folder.endsWith(u'/')) {
            folder += u'/';
        }
        outputFile = folder + selectedFileName;
    }
    if (outputFile.isEmpty()) {
        return false;
    }
    return common::writeAnsiFile(outputFile, editor.text() + kNewLine);
}

void appendToSelection(engine::EditorBuffer &editor, const QString &extra)
{
    // With no selection this just inserts extra at the caret.
    editor.replaceSelection(editor.selectedText() + extra);
}

QString formatBrowserTexts(const QList<BrowserPage> &pages)
{
    const QString rule(50, u'=');
    QString r;
    for (const BrowserPage &p : pages) {
        // Each page gives a block: a 50-character "=" rule, the address, the rule again, then the
        // trimmed body text, each ended by CR LF.
        r += rule + kNewLine + p.url + kNewLine + rule + kNewLine + common::trimSpaces(p.bodyText) + kNewLine;
    }
    return r;
}

QString formatBrowserLinks(const QList<BrowserPage> &pages)
{
    QString r;
    for (const BrowserPage &p : pages) {
        for (const QString &l : p.links) {
            r += l + kNewLine;
        }
    }
    return r;
}

QString printFileUrl(const QString &folder, const QString &fileName)
{
    QString path = folder;
    // Either separator counts as a trailing one, and all backslashes are then turned into "/".
    if (!path.endsWith(u'/') && !path.endsWith(u'\\')) {
        path += u'/';
    }
    path += fileName;
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/')) {
        path.remove(0, 1);
    }
    return QStringLiteral("file:///") + path;
}

} // namespace quillmoss::text
