#pragma once

#include "collector/core/ports.h"
#include "common/prompter.h"

#include <QString>
#include <QStringList>

#include <functional>

// The find and replace logic behind the window Frmfind: plain and regular-expression search
// of the editor text, replace one or all, and the walk through the files of the folder.
namespace quillmoss::text {

// "^回车符" stands for CR LF and "^制表位" for a tab, when the whole text is that token.
QString applySpecialTokens(const QString &text);

// The files a folder search walks and which of them the editor holds.
class FolderFiles {
public:
    virtual ~FolderFiles() = default;
    // Full paths of the file list, in its order.
    virtual QStringList files() const = 0;
    // The listed file whose text the editor holds, "" when its text came from elsewhere.
    virtual QString editorFile() const = 0;
    // Reads the file into the editor; afterwards editorFile() is that file. False on failure.
    virtual bool openInEditor(const QString &path) = 0;
};

enum class FindDirection { Whole, Forward, Backward }; // "全文", "向前", "向后"

struct FindOptions {
    QString findText;
    QString replaceText;
    FindDirection direction = FindDirection::Whole;
    bool matchCase = false; // Check1(0)
    bool option1 = false;   // Check1(1): whole word; all matches in regular-expression mode
    bool option2 = false;   // Check1(2): the whole folder; multi-line in regular-expression mode
    bool regex = false;     // Check1(3)
};

class FindReplace {
public:
    FindReplace(engine::EditorBuffer &editor, common::Prompter &prompter, FolderFiles *files = nullptr);

    FindOptions options;

    // The user edited the find text: counters back to 0, the find button back to "查找".
    void findTextEdited();
    void find();
    void replace();
    void replaceAll();

    int matchPos() const { return m_matchPos; }
    int foundCount() const { return m_found; }
    int replacedCount() const { return m_replaced; }
    bool replaceEnabled() const { return m_replaceEnabled; }
    // True after a match: the find button reads "下一个(&F)".
    bool findIsNext() const { return m_findIsNext; }

    // Called when a search ends, with the texts to add to the drop-down lists.
    std::function<void(const QString &find, const QString &replacement)> onRemember;
    // Called whenever the state shown by the window changes.
    std::function<void()> onStateChanged;

private:
    bool checkRegex(const class QRegularExpression &re);
    QString searchWord() const;
    bool plainSearchOnce();
    void searchEnded();
    bool writeBack(const QString &path);
    void regexFind();
    void regexReplace();
    void changed();

    engine::EditorBuffer &m_editor;
    common::Prompter &m_prompter;
    FolderFiles *m_files;
    int m_matchPos = 0;
    int m_found = 0;
    int m_replaced = 0;
    bool m_replaceEnabled = false;
    bool m_findIsNext = false;
};

// Replaces the whole editor text as one edit (undoable, and the editor keeps the file it
// holds), unless the text is unchanged. old: the editor's text when the caller has it already.
void replaceWholeText(engine::EditorBuffer &editor, const QString &text, const QString *old = nullptr);

} // namespace quillmoss::text
