#pragma once

#include "collector/engine/ports.h"

#include <QPlainTextEdit>

namespace quillmoss::shell {

// The editor Text1 as a plain text box. The rich editor pane replaces it behind the same
// EditorBuffer; the window reaches the editor only through MainWindow::editor().
// Texts go in and come out with CR LF; positions count CR LF as two characters.
class PlainEditor final : public QPlainTextEdit, public engine::EditorBuffer {
    Q_OBJECT
public:
    explicit PlainEditor(QWidget *parent = nullptr);

    QString text() const override;
    void setText(const QString &text) override;
    QString selectedText() const override;
    int selectionStart() const override;
    int selectionLength() const override;
    void setSelection(int start, int length) override;
    void replaceSelection(const QString &text) override;
};

} // namespace quillmoss::shell
