#pragma once

#include "collector/core/ports.h"
#include "common/prompter.h"

#include <QList>
#include <QString>

// The editor's commands that work on its text: paste over, find, the special deletions,
// saving to the output file, inserting page data and the grabbed browser texts.
namespace quillmoss::text {

// Pastes clip: with no selection it overwrites as many characters after the caret as clip
// has bytes in the ANSI code page.
void pasteOver(engine::EditorBuffer &editor, const QString &clip);

// Asks for the find word (title "查找内容") and selects its first match from the caret on,
// letter case ignored. findWord keeps the answer.
void findWithPrompt(engine::EditorBuffer &editor, common::Prompter &prompter, QString &findWord);
// Selects the next match after the selection (letter case significant), or tells that there
// is none.
void findNext(engine::EditorBuffer &editor, common::Prompter &prompter, QString &findWord);

// Special deletions, menudel items 0 to 5.
void deleteAllLike(engine::EditorBuffer &editor, common::Prompter &prompter);
void deleteCountFrom(engine::EditorBuffer &editor, common::Prompter &prompter);
void deleteLinesContaining(engine::EditorBuffer &editor, common::Prompter &prompter);
void deleteBeforeCaret(engine::EditorBuffer &editor);
void deleteAfterCaret(engine::EditorBuffer &editor);
void deleteJunk(engine::EditorBuffer &editor, common::Prompter &prompter);
// "1|2|...|9|A|...|Z|a|...|z|~|`|@|#|$|%|^|&|*|_|+|\"
QString defaultJunkList();

// Text menu item "保存": fills outputFile from the save folder and the selected file when it
// is empty, then writes the text plus CR LF there. False when nothing was written.
bool saveToOutputFile(engine::EditorBuffer &editor, QString &outputFile, const QString &saveFolder,
                      const QString &selectedFileName);

// Replaces the selection by the selected text followed by extra (page title or address).
void appendToSelection(engine::EditorBuffer &editor, const QString &extra);

struct BrowserPage {
    QString url;
    QString bodyText;
    QStringList links;
};
// The grabbed texts: for each page a ruled header with its address and its trimmed text.
QString formatBrowserTexts(const QList<BrowserPage> &pages);
// The grabbed links, one a line.
QString formatBrowserLinks(const QList<BrowserPage> &pages);

// "file:///" and the full path with "/" separators, for showing a text file in the browser.
QString printFileUrl(const QString &folder, const QString &fileName);

} // namespace quillmoss::text
