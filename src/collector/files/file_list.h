#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the file commands see of the file pane's file list File1: its folder, the names it shows
// under the current pattern, the selected entry.
namespace quillmoss::files {

// ".txt;.htm;..." membership of the last four characters, lower-cased.
bool isTextFileName(const QString &name);
bool isImageFileName(const QString &name);

// "*.txt;*.gif" -> {"*.txt", "*.gif"}; blanks around each pattern are dropped.
QStringList patternList(const QString &pattern);
// The plain files of folder matching the pattern, sorted by name ignoring case.
QStringList listFiles(const QString &folder, const QString &pattern);
// The folder with exactly one trailing "/".
QString withSlash(const QString &folder);

// A name a file can take in the current folder: not empty, no path separator, not "." or
// "..", and none of the characters that the original platform forbade (\ : * ? " < > |).
bool isValidFileName(const QString &name);

class FileListSource {
public:
    virtual ~FileListSource() = default;
    // The folder with a trailing "/".
    virtual QString folder() const = 0;
    virtual QStringList fileNames() const = 0;
    // -1 when no entry is selected.
    virtual int selectedIndex() const = 0;
    virtual QString pattern() const = 0;
    virtual void setPattern(const QString &pattern) = 0;
    virtual void refresh() = 0;

    QString selectedName() const
    {
        const QStringList names = fileNames();
        const int i = selectedIndex();
        return (i >= 0 && i < names.size()) ? names[i] : QString();
    }
};

// A file list read from a real folder: the logic's own model, and the test double.
class DirFileList final : public FileListSource {
public:
    explicit DirFileList(const QString &folder, const QString &pattern = QStringLiteral("*.txt"));

    QString folder() const override { return m_folder; }
    QStringList fileNames() const override { return m_names; }
    int selectedIndex() const override { return m_selected; }
    QString pattern() const override { return m_pattern; }
    void setPattern(const QString &pattern) override;
    void refresh() override;

    void setFolder(const QString &folder);
    void setSelectedIndex(int index) { m_selected = index; }
    int refreshCount() const { return m_refreshCount; }

private:
    QString m_folder;
    QString m_pattern;
    QStringList m_names;
    int m_selected = -1;
    int m_refreshCount = 0;
};

} // namespace quillmoss::files

namespace quillmoss::files {

// The file name of a web address dropped onto the file list: the text after its last "/",
// which must hold a "." after its first character and be a valid name. nullopt when the text
// is no http(s) address or gives no such name.
std::optional<QString> droppedFileName(const QString &text);
// The pattern widened by "*" + the name's extension when it does not hold it yet.
QString widenedPattern(const QString &pattern, const QString &name);

} // namespace quillmoss::files
