#pragma once

#include <QString>

// What the engine needs of the main window's panes, as small interfaces that the window
// implements and the tests fake.
namespace quillmoss::engine {

// The logic's view of the editor Text1.
class EditorBuffer {
public:
    virtual ~EditorBuffer() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    virtual QString selectedText() const = 0;
    // 0-based start of the selection (the caret when nothing is selected) and its length.
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;
    virtual void setSelection(int start, int length) = 0;
    virtual void replaceSelection(const QString &text) = 0;
};

class PlainEditorBuffer final : public EditorBuffer {
public:
    QString text() const override { return m_text; }
    void setText(const QString &text) override
    {
        m_text = text;
        m_start = 0;
        m_length = 0;
    }
    QString selectedText() const override { return m_text.mid(m_start, m_length); }
    int selectionStart() const override { return m_start; }
    int selectionLength() const override { return m_length; }
    void setSelection(int start, int length) override
    {
        m_start = qBound(0, start, int(m_text.size()));
        m_length = qBound(0, length, int(m_text.size()) - m_start);
    }
    void replaceSelection(const QString &text) override
    {
        m_text.replace(m_start, m_length, text);
        m_start += int(text.size());
        m_length = 0;
    }

private:
    QString m_text;
    int m_start = 0;
    int m_length = 0;
};

// The status bar StBar (panels 1..5) and the progress bar PBar1.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void setPanel(int panel, const QString &text) = 0;
    virtual QString panel(int panel) const = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
};

class MemoryStatus final : public StatusSink {
public:
    void setPanel(int panel, const QString &text) override
    {
        if (panel >= 1 && panel <= 5) {
            panels[panel] = text;
        }
    }
    QString panel(int panel) const override { return (panel >= 1 && panel <= 5) ? panels[panel] : QString(); }
    void setProgressVisible(bool visible) override { progressVisible = visible; }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setProgressValue(int value) override { progressValue = value; }

    QString panels[6];
    bool progressVisible = false;
    int progressMaximum = 0;
    int progressValue = 0;
};

// The file pane: its current folder is where every collection writes.
class FilePanePort {
public:
    virtual ~FilePanePort() = default;
    // The folder with a trailing "/".
    virtual QString saveFolder() const = 0;
    virtual void refresh() = 0;
    // A file was just written at path (a run's entry): a pane that knows its list can add the
    // file without reading the folder again.
    virtual void fileSaved(const QString &path)
    {
        Q_UNUSED(path);
        refresh();
    }
    // The file type filter of the file list, such as "*.txt;*.csv".
    virtual void setPattern(const QString &pattern) = 0;
};

class FixedFolder final : public FilePanePort {
public:
    explicit FixedFolder(QString folder) : m_folder(std::move(folder))
    {
        if (!m_folder.endsWith(QLatin1Char('/'))) {
            m_folder += QLatin1Char('/');
        }
    }
    QString saveFolder() const override { return m_folder; }
    void refresh() override { ++refreshCount; }
    void setPattern(const QString &p) override { pattern = p; }

    int refreshCount = 0;
    QString pattern;

private:
    QString m_folder;
};

} // namespace quillmoss::engine
