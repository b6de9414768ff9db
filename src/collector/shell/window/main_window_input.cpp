// The window's input aids: what the address box, the execute button, the address label and
// the marker fields do beyond their own widgets (keys, focus, drops, mouse presses).
#include "collector/shell/window/main_window.h"

#include "collector/engine/input_aids.h"
#include "collector/shell/menus/text_menu.h"
#include "collector/shell/panes/editor_pane.h"
#include "collector/shell/window/status_panels.h"
#include "collector/shell/window/window_settings.h"
#include "common/webengine/web_engine_page_view.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace quillmoss::shell {

namespace {

// The web search of the filter field's Enter key; the text goes on unencoded.
const QString kSearchUrl = QStringLiteral("https://www.baidu.com/s?wd=");

} // namespace

// Filters are installed on the address label, the execute button, both the address box and its
// line edit, and every marker field, so eventFilter below sees their events before the widgets do;
// choosing a history entry from the box's list loads that entry at once.
void MainWindow::connectInputAids()
{
    // The address label decodes; a press of any mouse button on the execute button acts.
    m_panes.label1->installEventFilter(this);
    m_panes.cmdurl->installEventFilter(this);
    m_panes.combo1->lineEdit()->installEventFilter(this);
    m_panes.combo1->installEventFilter(this);
    // Without this the line edit would not accept drags, and the DragEnter, DragMove and Drop
    // branches of eventFilter would not run for it.
    m_panes.combo1->lineEdit()->setAcceptDrops(true);
    connect(m_panes.combo1, &QComboBox::activated, this, [this](int i) { loadAddress(m_panes.combo1->itemText(i)); });
    for (QLineEdit *edit : m_panes.text3) {
        edit->installEventFilter(this);
    }
}

// Called on focus-in of marker field index; it fills an empty field, where index 0 takes a filter
// derived from the remembered start address and the others take a suggestion built from the page
// selection.
void MainWindow::markerFocused(int index)
{
    QLineEdit *field = m_panes.text3[size_t(index)];
    if (!field->text().isEmpty()) {
        // After the mouse press that gave the focus, or it would undo the selection.
        QTimer::singleShot(0, field, [field] { field->selectAll(); });
        return;
    }
    // Field 0 never asks the page: an empty start address leaves it empty.
    if (index == 0) {
        const QString address = m_settings->text(engine::CollectionSettings::Text::StartAddress);
        if (!address.isEmpty()) {
            field->setText(engine::filterFromAddress(address));
        }
        return;
    }
    // Collects the current text of fields 1 to 4 other than the focused one, and reads the editor
    // selection, before the capture starts, so markerFieldFill works on the values as they were at
    // focus time.
    QStringList others;
    for (int i = 1; i <= 4; ++i) {
        if (i != index) {
            others.append(m_panes.text3[size_t(i)]->text());
        }
    }
    const QString editorSelection = m_panes.editor->selectedText();
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.selection = true;
    // The capture answers later, so the QPointer drops the result if the field is gone, and the
    // text check drops it if the user typed in the meantime.
    QPointer<QLineEdit> target(field);
    m_web->capture(spec, [target, index, others, editorSelection](const common::PageSnapshot &page) {
        if (!target || !target->text().isEmpty()) {
            return;
        }
        const engine::MarkerFill fill =
            engine::markerFieldFill(index, page.selectionText, page.selectionHtml, others, editorSelection);
        if (fill.tooltip) {
            target->setToolTip(*fill.tooltip);
        }
        if (fill.text) {
            target->setText(*fill.text);
        }
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_panes.label1 && m_textMenu) {
        if (type == QEvent::MouseMove && m_status) {
            m_status->setPanel(3, QStringLiteral("点击此标签可解密右侧输入框中的加密的网址"));
        } else if (type == QEvent::MouseButtonRelease) {
            // Releasing the mouse over the label pops up the address-decoding menu at the cursor;
            // the event is consumed so the label does nothing more with it.
            m_textMenu->popupUrlDecode(QCursor::pos());
            return true;
        }
    }
    // The action runs on the press of any mouse button, not on the button's usual click.
    if (watched == m_panes.cmdurl && type == QEvent::MouseButtonPress) {
        onExecutePressed();
        return true;
    }
    // The release and double-click are swallowed, so the button never completes a click of its own
    // and the action is not triggered a second time.
    if (watched == m_panes.cmdurl && (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)) {
        return true;
    }

    QLineEdit *address = m_panes.combo1 ? m_panes.combo1->lineEdit() : nullptr;
    // The box holds the keyboard focus for its line edit and hands keys and focus on by a
    // direct call that filters never see, so both are watched.
    if (address && (watched == address || watched == m_panes.combo1)) {
        // Whatever the user does in the box starts from the latest address of a run.
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::FocusIn:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::Wheel:
            m_settings->flushAddress();
            break;
        default:
            break;
        }
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter loads the typed address here and is consumed, so the combo box does not also
            // add the text to its list.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                addressEntered();
                return true;
            }
        } else if (type == QEvent::FocusIn && address->text().isEmpty()) {
            common::CaptureSpec spec;
            spec.bodyText = false;
            spec.selection = true;
            QPointer<QComboBox> combo(m_panes.combo1);
            m_web->capture(spec, [combo](const common::PageSnapshot &page) {
                const QString url = engine::addressFromSelectionHtml(page.selectionHtml);
                if (combo && combo->currentText().isEmpty() && !url.isEmpty()) {
                    combo->setEditText(url);
                }
            });
        } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls() || drag->mimeData()->hasText()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (type == QEvent::Drop) {
            const QMimeData *data = static_cast<QDropEvent *>(event)->mimeData();
            if (data->hasUrls() && data->urls().first().isLocalFile()) {
                for (const QUrl &url : data->urls()) {
                    const QString path = QDir::fromNativeSeparators(url.toLocalFile());
                    m_panes.combo1->setEditText(QStringLiteral("file:///") + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path));
                    loadAddress(m_panes.combo1->currentText());
                }
            } else if (data->hasText()) {
                m_panes.combo1->setEditText(data->text());
            }
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }

    // Each widget matches at most one marker index, so the loop stops at the first match.
    for (int i = 0; i < 6; ++i) {
        if (watched != m_panes.text3[size_t(i)]) {
            continue;
        }
        if (type == QEvent::FocusIn) {
            markerFocused(i);
        } else if (i == 0 && type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Text with no "/" is taken as a search term, so "news" is searched for; text such as
            // "a.com/x" falls through to the field's own Enter handling.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_panes.text3[0]->text().contains(QLatin1Char('/'))) {
                loadAddress(kSearchUrl + m_panes.text3[0]->text());
                return true;
            }
        } else if (i == 0 && type == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasText()) {
                m_panes.text3[0]->setText(drop->mimeData()->text());
                drop->acceptProposedAction();
                return true;
            }
        }
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace quillmoss::shell
