/*
 * Derives what the address box, the link filter and the marker fields take from a page selection,
 * a hovered link's status text or the editor, by index arithmetic on the strings; nothing here
 * keeps state.
 */
#include "collector/engine/input_aids.h"

#include "common/net/web_address.h"

namespace quillmoss::engine {

QString addressFromSelectionHtml(const QString &selectionHtml)
{
    const QString html = selectionHtml.toLower();
    const qsizetype a = html.indexOf(QLatin1String("href=")); // 0-based
    if (a < 0) {
        return {};
    }
    // The value starts after ‹href="›; the closing quote stands just before the space.
    const qsizetype b = html.indexOf(QLatin1Char(' '), a + 6);
    if (b < 0) {
        return {};
    }
    // The value starts 6 past "href" and ends one before the space: in <a href="x.htm" t, a is 3,
    // the space is at 15 and mid(9, 5) gives x.htm.
    return html.mid(a + 6, qMax<qsizetype>(0, b - a - 7));
}

QString filterFromAddress(const QString &address)
{
    const qsizetype eq = address.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        return address.left(eq + 1);
    }
    // With no '/', lastIndexOf gives -1, so left(0) returns an empty string.
    return address.left(address.lastIndexOf(QLatin1Char('/')) + 1);
}

QString filterFromStatusText(const QString &statusText)
{
    if (statusText == QStringLiteral("完毕")) {
        return {};
    }
    const QString s = filterFromAddress(statusText);
    const qsizetype at = common::indexOfWebAddress(s, Qt::CaseSensitive);
    return at < 0 ? QString() : s.mid(at);
}

MarkerFill markerFieldFill(int index, const QString &selectionText, const QString &selectionHtml,
                           const QStringList &others, const QString &editorSelection)
{
    MarkerFill fill;
    if (index == 5) {
        const QString html = selectionHtml.toLower();
        if (html.contains(QLatin1String("<a"))) {
            const qsizetype t = html.indexOf(QLatin1String("title"));
            if (t >= 0) {
                const qsizetype from = t + 6;
                const qsizetype space = html.indexOf(QLatin1Char(' '), from);
                // The title is read from 6 past "title" up to the next space, or to the end when
                // none follows.
                fill.tooltip = html.mid(from, space < 0 ? -1 : space - from);
            }
            const qsizetype gt = html.indexOf(QLatin1Char('>'));
            if (gt >= 0 && gt < html.size() - 1) {
                const qsizetype end = html.indexOf(QLatin1String("</a"), gt + 1);
                fill.text = html.mid(gt + 1, end < 0 ? -1 : end - gt - 1);
            }
        }
    }
    // A selection that is already another marker is not taken twice.
    if (others.contains(selectionText)) {
        // Returning here keeps the link parse above; otherwise the selection text replaces it,
        // even when empty, unless the editor holds a selection.
        return fill;
    }
    fill.text = selectionText;
    if (selectionText.isEmpty() && !editorSelection.isEmpty()) {
        fill.text = editorSelection;
    }
    return fill;
}

} // namespace quillmoss::engine
