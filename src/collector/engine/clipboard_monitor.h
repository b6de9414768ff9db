#pragma once

#include "collector/engine/collector_context.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace quillmoss::engine {

// Where the monitor reads copied text; the window gives the desktop clipboard, tests a fake.
class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    virtual QString text() const = 0; // "" when the clipboard holds no text
};

// Collecting by hand: every new text on the clipboard is appended to the editor, or gathered
// into a chapter that a short copied text (the title) closes and saves.
class ClipboardMonitor final : public QObject {
    Q_OBJECT
public:
    enum class Mode { Off = -1, PasteToEnd = 0, SaveAsNewFile = 1 };

    ClipboardMonitor(const CollectorContext &ctx, ClipboardSource *clipboard, QObject *parent = nullptr);

    // A click on item 0 or 1 of the clipboard submenu. Refused with a message while a
    // collection job runs (switching off is always allowed).
    void toggle(Mode item);
    Mode mode() const { return m_mode; }
    bool isChecked(Mode item) const { return m_mode == item && item != Mode::Off; }
    // One tick of the 100 ms monitor timer.
    void tick();

    // Called when a chapter file was saved, so the window can forget its output file.
    std::function<void()> onOutputFileCleared;

Q_SIGNALS:
    void modeChanged(quillmoss::engine::ClipboardMonitor::Mode mode);

private:
    void saveAsNewFile(const QString &text);

    CollectorContext m_ctx;
    ClipboardSource *m_clipboard;
    Mode m_mode = Mode::Off;
    QString m_lastText;
    QTimer m_timer;
};

} // namespace quillmoss::engine
