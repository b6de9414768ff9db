#pragma once

#include "collector/core/ports.h"
#include "common/ui/pacer.h"

#include <QPlainTextEdit>
#include <QString>

#include <optional>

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

    // During a run new texts come faster than anyone reads them: the widget then shows the
    // latest at most a few times a second, while text() always gives the latest at once.
    // Turning it off shows the latest text now.
    void setPaced(bool paced);
    // How many times a text was laid out in the widget.
    int shownTexts() const { return m_shown; }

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
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool acceptDrag(class QDropEvent *event);

    // Puts a text that waits for the pacer into the widget, before anything reads the widget.
    void showPending() const;
    void showText(const QString &text);

    QMenu *m_contextMenu = nullptr;
    bool m_paced = false;
    // The text the widget does not show yet, as text() gives it (CR LF line breaks).
    QString m_pendingPlain;
    mutable std::optional<QString> m_pendingLogical;
    bool m_hasPending = false;
    int m_shown = 0;
    common::Pacer m_pacer;
};

} // namespace quillmoss::shell
