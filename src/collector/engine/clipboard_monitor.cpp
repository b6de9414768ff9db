/*
 * Watches the clipboard on a 100 ms timer while one of two modes is on and feeds each newly copied
 * text into the editor. Append mode adds every text at the editor's end. The other mode inserts
 * texts after the selection until a short one arrives; that text becomes the title, and the
 * editor's text is saved under it as a new file and then cleared. m_lastText keeps an unchanged
 * clipboard from being pasted again on each tick.
 */
#include "collector/engine/clipboard_monitor.h"

#include "collector/engine/saving.h"
#include "common/app/collection_record.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"

#include <QFileInfo>

namespace quillmoss::engine {

ClipboardMonitor::ClipboardMonitor(const CollectorContext &ctx, ClipboardSource *clipboard, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_clipboard(clipboard)
{
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardMonitor::tick);
}

void ClipboardMonitor::toggle(Mode item)
{
    if (item == Mode::Off) {
        return;
    }
    // Clicking the item already on switches it off; clicking the other switches straight over, so
    // at most one mode is on.
    const bool checked = m_mode == item;
    if (!checked && m_ctx.job && m_ctx.job->running) {
        if (m_ctx.prompter) {
            m_ctx.prompter->info(QStringLiteral("网页抓取期间无法使用本功能!    "));
        }
        return;
    }
    m_mode = checked ? Mode::Off : item;
    if (m_mode != Mode::Off) {
        m_timer.start();
        m_ctx.status->setPanel(4, QStringLiteral("剪切板采集模式"));
    } else {
        m_timer.stop();
        m_ctx.status->setPanel(4, QString());
    }
    // With the last text cleared, whatever is on the clipboard now is taken at the next tick.
    m_lastText.clear();
    Q_EMIT modeChanged(m_mode);
}

void ClipboardMonitor::tick()
{
    if (m_mode == Mode::Off || !m_clipboard) {
        return;
    }
    const QString text = m_clipboard->text();
    if (text.isEmpty() || text == m_lastText) {
        return;
    }
    m_lastText = text;
    EditorBuffer &editor = *m_ctx.editor;
    if (m_mode == Mode::PasteToEnd) {
        editor.setSelection(int(editor.text().size()), 0);
        editor.replaceSelection(text + QStringLiteral("\r\n"));
        return;
    }
    // A text under 20 characters after left trimming, such as a 12-character heading, closes the
    // chapter, but only while the editor holds more than one character.
    if (common::leftTrimmed(text).size() < 20 && editor.text().size() > 1) {
        saveAsNewFile(text);
        return;
    }
    // Collapses the selection to its end, so the new text goes after the selection instead of
    // replacing it.
    editor.setSelection(editor.selectionStart() + editor.selectionLength(), 0);
    editor.replaceSelection(text + QStringLiteral("\r\n"));
    editor.setSelection(int(editor.text().size()), 0);
}

void ClipboardMonitor::saveAsNewFile(const QString &title)
{
    EditorBuffer &editor = *m_ctx.editor;
    // The title comes from whatever was copied: it names a file in the save folder only.
    QString name = common::trimSpaces(cleanFileName(title));
    // A name made only of dots, such as "..", falls back to a generated name.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size()) {
        name = fallbackFileName(*m_ctx.clock, *m_ctx.random);
    }
    QString path = m_ctx.files->saveFolder() + name + QStringLiteral(".txt");
    if (QFileInfo::exists(path)) {
        path = UniqueFileName(path);
    }
    const QString chapter = QStringLiteral("\r\n        ") + title + QStringLiteral("\r\n\r\n    ") +
                            common::trimSpaces(editor.text());
    editor.setText(chapter);
    if (!common::writeAnsiFile(path, chapter + QStringLiteral("\r\n"))) {
        return; // the editor keeps the chapter
    }
    common::recordSavedFile(path, QStringLiteral("监视剪贴板"), QString());
    // The editor is emptied and the file list refreshed only after the write succeeded.
    editor.setText(QString());
    if (onOutputFileCleared) {
        onOutputFileCleared();
    }
    m_ctx.files->refresh();
}

} // namespace quillmoss::engine
