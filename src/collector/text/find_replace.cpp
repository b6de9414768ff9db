/*
 * Searches and replaces in the editor text for a find window whose settings sit in the public
 * options. Plain search moves through the text one match at a time, keeping in m_matchPos where
 * the next search starts; when no match is left, find writes the text back to the listed file the
 * editor holds and, with the folder option, opens the next file through FolderFiles and searches
 * on. Regular-expression mode works on the whole text at once. Counts grow until searchEnded hands
 * the texts to onRemember and zeroes them; visible changes are signalled through onStateChanged.
 */
#include "collector/text/find_replace.h"

#include "collector/text/regex_tools.h"
#include "common/text/ansi_file.h"

#include <QDir>
#include <QRegularExpression>

namespace quillmoss::text {

namespace {
const QString kTitle = QStringLiteral("查找替换");

// Paths are compared after cleanPath, so "a/./b" matches "a/b"; the first equal entry wins, -1
// when none does.
qsizetype indexOfPath(const QStringList &list, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (QDir::cleanPath(list[i]) == clean) {
            return i;
        }
    }
    return -1;
}
} // namespace

QString applySpecialTokens(const QString &text)
{
    // Only a text that is exactly a token is replaced; "x^制表位" stays as it is.
    if (text == u"^回车符") {
        return QStringLiteral("\r\n");
    }
    if (text == u"^制表位") {
        return QStringLiteral("\t");
    }
    return text;
}

void replaceWholeText(engine::EditorBuffer &editor, const QString &text, const QString *old)
{
    // The editor text is read only when the caller gave none; before then refers to one or the
    // other.
    const QString current = old ? QString() : editor.text();
    const QString &before = old ? *old : current;
    if (before == text) {
        return;
    }
    // Selecting all of before and replacing it makes the change a single edit; the caret then goes
    // to the start.
    editor.setSelection(0, int(before.size()));
    editor.replaceSelection(text);
    editor.setSelection(0, 0);
}

FindReplace::FindReplace(engine::EditorBuffer &editor, common::Prompter &prompter, FolderFiles *files)
    : m_editor(editor), m_prompter(prompter), m_files(files)
{
}

void FindReplace::changed()
{
    if (onStateChanged) {
        onStateChanged();
    }
}

void FindReplace::findTextEdited()
{
    m_findIsNext = false;
    m_found = 0;
    m_replaced = 0;
    changed();
}

QString FindReplace::searchWord() const
{
    QString word = options.findText;
    // Whole words are found by padding with spaces: "cat" becomes " cat ", so a word at a line
    // start or end, or next to punctuation, does not match.
    if (options.option1) {
        word = u' ' + word + u' ';
    }
    return applySpecialTokens(word);
}

bool FindReplace::checkRegex(const QRegularExpression &re)
{
    if (re.isValid()) {
        return true;
    }
    m_prompter.info(QStringLiteral("正则表达式有误，未做任何改动：\r\n%1\r\n%2（位置 %3）")
                        .arg(options.findText, re.errorString())
                        .arg(re.patternErrorOffset()),
                    kTitle, common::Prompter::Icon::Warning);
    return false;
}

// One plain search from matchPos; selects the match. False when there is none.
bool FindReplace::plainSearchOnce()
{
    const QString word = searchWord();
    if (options.findText.isEmpty() || word.isEmpty()) {
        return false;
    }
    const QString text = m_editor.text();
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Zero means "start at the caret", except in whole-text mode, where the search starts at the
    // beginning.
    if (options.direction != FindDirection::Whole && m_matchPos == 0) {
        m_matchPos = m_editor.selectionStart();
    }
    qsizetype at = -1;
    if (options.direction == FindDirection::Backward) {
        // Backward search looks only before matchPos - 1: after a match at 10 matchPos is 11, so
        // units 0 to 9 are searched and the next match must end by 10.
        const qsizetype limit = m_matchPos - 1;
        if (limit >= word.size()) {
            at = QStringView(text).left(limit).lastIndexOf(word, -1, cs);
        }
    } else if (m_matchPos <= text.size()) {
        at = text.indexOf(word, m_matchPos, cs);
    }
    // The next search starts one after this match's start, so overlapping matches are found: "aa"
    // in "aaa" at 0, then at 1. Without a match the position returns to 0.
    m_matchPos = at < 0 ? 0 : int(at) + 1;
    if (at < 0) {
        return false;
    }
    m_replaceEnabled = true;
    m_editor.setSelection(int(at), int(word.size()));
    m_findIsNext = true;
    ++m_found;
    return true;
}

void FindReplace::find()
{
    if (options.regex) {
        regexFind();
        return;
    }
    if (options.findText.isEmpty()) {
        return; // nothing to look for; an empty word would "match" everywhere
    }
    if (plainSearchOnce()) {
        changed();
        return;
    }
    // Nothing more in this text. The walk writes a file back only when the editor holds that
    // very file; text from anywhere else is never written into the selected file.
    for (;;) {
        const QStringList list = m_files ? m_files->files() : QStringList();
        const QString current = m_files ? m_files->editorFile() : QString();
        const qsizetype idx = current.isEmpty() ? -1 : indexOfPath(list, current);
        if (idx >= 0) {
            writeBack(current);
        }
        // Moving on ends the search in this file: its texts are remembered and the counts zeroed
        // before the next file opens.
        if (idx >= 0 && idx < list.size() - 1 && options.option2) {
            searchEnded();
            if (!m_files->openInEditor(list[idx + 1])) {
                break;
            }
            m_matchPos = 0;
            if (plainSearchOnce()) {
                changed();
                return;
            }
            // A file without a match leads on to the one after it.
            continue;
        }
        // The first heading when more files follow but the folder option is off, the second when
        // the list is done or the editor holds no listed file.
        const QString head = (idx >= 0 && idx < list.size() - 1) ? QStringLiteral("用户自己结束，共找到")
                                                                  : QStringLiteral("已经查找结束，共找到");
        m_prompter.info(head + QString::number(m_found) + QStringLiteral("处该字符，并替换掉")
                            + QString::number(m_replaced) + QStringLiteral("处  "),
                        kTitle);
        break;
    }
    searchEnded();
    m_replaceEnabled = false;
    m_findIsNext = false;
    changed();
}

void FindReplace::searchEnded()
{
    if (onRemember) {
        onRemember(options.findText, options.replaceText);
    }
    m_found = 0;
    m_replaced = 0;
}

bool FindReplace::writeBack(const QString &path)
{
    // Only changed text is written, so that visiting a file leaves it untouched; the file
    // keeps ending in one line break as the editor shows it.
    QString text = m_editor.text();
    const std::optional<QString> onDisk = common::readAnsiFile(path);
    // Disk text equal to the editor's, with or without one CR LF after it, counts as unchanged:
    // "abc" in the editor and "abc\r\n" on disk writes nothing. An unreadable file is written.
    if (onDisk && (*onDisk == text || *onDisk == text + QStringLiteral("\r\n"))) {
        return true;
    }
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n"))) {
        text += QStringLiteral("\r\n");
    }
    return common::writeAnsiFile(path, text);
}

void FindReplace::replace()
{
    if (options.regex) {
        regexReplace();
        return;
    }
    // Whatever is selected is replaced; find then continues from one past the start of the old
    // match, inside the new text when the replacement is longer than one unit.
    m_editor.replaceSelection(applySpecialTokens(options.replaceText));
    ++m_replaced;
    find();
}

void FindReplace::replaceAll()
{
    if (options.regex) {
        return; // not offered in regular-expression mode
    }
    // The same padded, token-expanded word as a single search; every occurrence is replaced in one
    // pass and the counts stay as they are.
    const QString word = searchWord();
    if (options.findText.isEmpty()) {
        return;
    }
    const QString before = m_editor.text();
    QString text = before;
    text.replace(word, applySpecialTokens(options.replaceText),
                 options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    replaceWholeText(m_editor, text, &before);
    changed();
}

void FindReplace::regexFind()
{
    const QString text = m_editor.text();
    if (text.isEmpty()) {
        return;
    }
    // Letter case is folded unless matchCase is set; option2 goes in as the second flag.
    const QRegularExpression re = ecmaRegExp(options.findText, {!options.matchCase, options.option2});
    if (!checkRegex(re)) {
        return;
    }
    // Each match is selected in turn, so the last one stays selected; without "all matches"
    // the first one ends the search.
    // Only the final selection is visible, so it is the only one made.
    int count = 0;
    QRegularExpressionMatch last;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        last = it.next();
        ++count;
        ++m_found;
        if (!options.option1) {
            break;
        }
    }
    // With no match nothing is selected, but in all-matches mode the message still reports a count
    // of 0.
    if (last.hasMatch()) {
        m_editor.setSelection(int(last.capturedStart(0)), int(last.capturedLength(0)));
    }
    if (options.option1) {
        m_prompter.info(QStringLiteral("成功找到 ") + QString::number(count) + QStringLiteral(" 项匹配项!   "));
    }
    changed();
}

void FindReplace::regexReplace()
{
    const QString text = m_editor.text();
    if (text.isEmpty()) {
        return;
    }
    const QRegularExpression re = ecmaRegExp(options.findText, {!options.matchCase, options.option2});
    if (!checkRegex(re)) {
        return;
    }
    // option1 is handed on as the all-matches flag; the replaced count does not grow.
    replaceWholeText(m_editor, ecmaReplace(text, re, applySpecialTokens(options.replaceText), options.option1), &text);
    changed();
}

} // namespace quillmoss::text
