#include "collector/shell/panes/editor_pane.h"

#include "common/text/ansi_file.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <utility>

namespace quillmoss::shell {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// The widget's paragraph separators as CR LF, in one pass over a buffer sized up front.
QString toCrLf(const QString &s)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    const qsizetype n = s.size();
    const qsizetype breaks = s.count(QChar::ParagraphSeparator);
    if (breaks == 0) {
        return s;
    }
    QString out(n + breaks, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == char16_t(QChar::ParagraphSeparator)) {
            *o++ = u'\r';
            *o++ = u'\n';
        } else {
            *o++ = p[i];
        }
    }
    return out;
}

bool isLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == char16_t(QChar::ParagraphSeparator) || c == 0xFDD0 || c == 0xFDD1;
}

// The text as the widget would give it back: every line break the document splits blocks at
// (CR LF, lone CR or LF, the paragraph separator and the frame marks) as CR LF.
QString asShown(const QString &s)
{
    // A run's texts come with CR LF line ends already: they are shown as they are, uncopied.
    const qsizetype n = s.size();
    qsizetype first = 0;
    for (; first < n; ++first) {
        const char16_t c = s.at(first).unicode();
        if (c == u'\r' && first + 1 < n && s.at(first + 1) == u'\n') {
            ++first;
        } else if (isLineEnd(c)) {
            break;
        }
    }
    if (first == n) {
        return s;
    }
    QString out;
    out.reserve(s.size() + s.size() / 32);
    out += QStringView(s).first(first);
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == u'\r' && i + 1 < n && s.at(i + 1) == u'\n') {
            ++i;
            out += kCrLf;
        } else if (isLineEnd(c)) {
            out += kCrLf;
        } else {
            out += QChar(c);
        }
    }
    return out;
}

constexpr int kPaceMs = 250;
} // namespace

EditorPane::EditorPane(QWidget *parent)
    : QPlainTextEdit(parent), m_pacer(kPaceMs, [this] { showPending(); })
{
    setObjectName(QStringLiteral("Text1"));
    // Tab types a tab character in the editor; other controls keep their own tab stops.
    setTabChangesFocus(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Undo of a whole novel is kept in memory once; that is the price of an undoable replace.
    document()->setUndoRedoEnabled(true);
}

QString EditorPane::text() const
{
    if (m_hasPending) {
        // Worked out when first asked: during a run most texts are replaced unread.
        if (!m_pendingLogical) {
            m_pendingLogical = asShown(m_pendingPlain);
        }
        return *m_pendingLogical;
    }
    // toRawText keeps no-break spaces, which toPlainText would turn into spaces.
    return toCrLf(document()->toRawText());
}

void EditorPane::setText(const QString &text)
{
    if (m_paced) {
        m_pendingPlain = text;
        m_pendingLogical.reset();
        m_hasPending = true;
        m_pacer.request();
    } else {
        m_hasPending = false;
        m_pendingPlain.clear();
        m_pendingLogical.reset();
        showText(text);
    }
    Q_EMIT textReplaced();
}

void EditorPane::showText(const QString &text)
{
    ++m_shown;
    setPlainText(text);
}

void EditorPane::showPending() const
{
    if (!m_hasPending) {
        return;
    }
    // The waiting text is part of the editor's state; showing it changes what is drawn,
    // not what the editor holds.
    auto *self = const_cast<EditorPane *>(this);
    self->m_hasPending = false;
    const QString text = std::exchange(self->m_pendingPlain, QString());
    self->m_pendingLogical.reset();
    self->showText(text);
}

void EditorPane::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced) {
        showPending();
    }
}

bool EditorPane::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        showPending(); // the user works on what is there now
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

bool EditorPane::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::Drop:
        showPending();
        break;
    default:
        break;
    }
    return QPlainTextEdit::viewportEvent(event);
}

QString EditorPane::selectedText() const
{
    showPending();
    return toCrLf(textCursor().selectedText());
}

int EditorPane::toLogical(int document) const
{
    showPending();
    const QTextBlock block = this->document()->findBlock(document);
    return document + (block.isValid() ? block.blockNumber() : qMax(0, this->document()->blockCount() - 1));
}

int EditorPane::toDocument(int logical) const
{
    showPending();
    QTextDocument *doc = document();
    if (logical <= 0) {
        return 0;
    }
    // The block whose logical start (position + number of CR LF before it) is the last one
    // not after the position.
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        const QTextBlock b = doc->findBlockByNumber(mid);
        if (b.position() + mid <= logical) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    const QTextBlock b = doc->findBlockByNumber(lo);
    const int textLength = b.length() - 1;
    return b.position() + qMin(logical - (b.position() + lo), textLength);
}

int EditorPane::selectionStart() const
{
    showPending();
    return toLogical(textCursor().selectionStart());
}

int EditorPane::selectionLength() const
{
    showPending();
    const QTextCursor c = textCursor();
    return toLogical(c.selectionEnd()) - toLogical(c.selectionStart());
}

void EditorPane::setSelection(int start, int length)
{
    showPending();
    const int total = toLogical(document()->characterCount() - 1);
    start = qBound(0, start, total);
    length = qBound(0, length, total - start);
    QTextCursor c(document());
    c.setPosition(toDocument(start));
    if (length > 0) {
        c.setPosition(toDocument(start + length), QTextCursor::KeepAnchor);
    }
    setTextCursor(c);
}

void EditorPane::replaceSelection(const QString &text)
{
    showPending();
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
}

void EditorPane::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_contextMenu) {
        m_contextMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QPlainTextEdit::contextMenuEvent(event);
}

bool EditorPane::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasUrls();
}

void EditorPane::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText()) {
        replaceSelection(source->text());
    }
}

QMimeData *EditorPane::createMimeDataFromSelection() const
{
    auto *mime = new QMimeData;
    mime->setText(selectedText());
    return mime;
}

bool EditorPane::acceptDrag(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    bool files = false;
    if (mime->hasUrls()) {
        for (const QUrl &u : mime->urls()) {
            files = files || u.isLocalFile();
        }
    }
    if (files) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }
    if (mime->hasText()) {
        event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
        return true;
    }
    event->ignore();
    return false;
}

void EditorPane::dragEnterEvent(QDragEnterEvent *event)
{
    acceptDrag(event);
}

void EditorPane::dragMoveEvent(QDragMoveEvent *event)
{
    acceptDrag(event);
}

void EditorPane::dropEvent(QDropEvent *event)
{
    if (!acceptDrag(event)) {
        return;
    }
    const QMimeData *mime = event->mimeData();
    QStringList paths;
    if (mime->hasUrls()) {
        for (const QUrl &u : mime->urls()) {
            if (u.isLocalFile()) {
                paths.append(u.toLocalFile());
            }
        }
    }
    if (!paths.isEmpty()) {
        // Each file in turn becomes the whole text, so the last readable one remains; reading
        // from the end gives the same result with one read.
        for (qsizetype i = paths.size() - 1; i >= 0; --i) {
            if (const std::optional<QString> t = common::readAnsiFile(paths[i])) {
                setText(*t);
                Q_EMIT fileDropped(paths[i]);
                break;
            }
        }
        return;
    }
    // Text replaces the selection; the drop point is not used. A move out of our own
    // selection has nothing left to remove afterwards, since the selection was replaced.
    if (event->source() == this || event->source() == viewport()) {
        event->setDropAction(Qt::CopyAction);
    }
    replaceSelection(mime->text());
}

} // namespace quillmoss::shell
