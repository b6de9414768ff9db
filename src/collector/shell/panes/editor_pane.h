#pragma once

#include "collector/core/ports.h"

#include <QPlainTextEdit>
#include <QString>

class QMenu;
class QAction;

namespace quillmoss::shell {

// The editor Text1: a plain text widget that stays fast with whole novels, seen by the logic
// as an EditorBuffer whose lines end in CR LF (the widget itself keeps one separator per line;
// positions are mapped both ways). A lone CR or LF becomes a CR LF line break.
class EditorPane final : public QPlainTextEdit, public engine::EditorBuffer {
    Q_OBJECT
public:
    explicit EditorPane(QWidget *parent = nullptr);

    // EditorBuffer
    QString text() const override;
    // New content: the editor no longer holds a file's text (see textReplaced).
    void setText(const QString &text) override;
    QString selectedText() const override;
    int selectionStart() const override;
    int selectionLength() const override;
    void setSelection(int start, int length) override;
    // An edit of the current text (undoable).
    void replaceSelection(const QString &text) override;

    // The editor's current find word, shared by the find commands.
    QString findWord;

    // The context menu mnedit, set up by the text menu.
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }

    int toDocument(int logical) const;
    int toLogical(int document) const;

Q_SIGNALS:
    // The whole text was set from outside (collection, new text, a dropped file).
    void textReplaced();
    // Files were dropped: the last readable one is now the text.
    void fileDropped(const QString &path);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool acceptDrag(class QDropEvent *event);

    QMenu *m_contextMenu = nullptr;
};

} // namespace quillmoss::shell
