#pragma once

#include "collector/engine/collection_driver.h"
#include "common/app/collection_record.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Web tables and separated text rendered as box-drawn text tables, and the page-by-page table
// mode. drawtab and txttab are the hooks of the editor's "网页表格转文本表格" and
// "文本转换成表格" commands.
namespace quillmoss::modes {

// Renders rows of cells as a box-drawn table, columns padded to the widest cell in GBK display
// width (odd widths raised by one, empty columns 2 wide), numeric cells right-aligned. The first
// row fixes the number of columns: shorter rows get empty cells, longer rows lose the extra ones.
// Lines end in CR LF. "" for no rows.
QString renderTable(const QList<QStringList> &rows);

// A separated text (one row per CR LF line, cells split at separator) as a box-drawn table; the
// text unchanged when it cannot be rendered (empty text or separator). A trailing blank line
// is no row.
QString drawtab(const QString &text, const QString &separator);

// The HTML of a table (the web view's selection, say) as a box-drawn table: rows from <tr>,
// cells from <td> and <th>, every other tag removed, entities of &nbsp; &lt; &gt; &amp; &quot;
// resolved. Tags are matched in any letter case; the cell text keeps its own.
QString txttab(const QString &webtab);

// Whether a cell counts as a number for alignment: optional spaces and sign, digits with
// thousands separators, a decimal point, an exponent; a "%" anywhere is ignored.
bool isNumericCell(const QString &cell);

// Rows as comma-separated values: a cell with a comma, a quote or a line break is quoted,
// quotes doubled. Lines end in CR LF.
QString csvText(const QList<QStringList> &rows);

// gettab: the page handler of the page-by-page table mode. On each page the first table whose
// text starts with the link filter is rendered into the editor and saved (a new tableN.txt,
// or appended to one file per name when merging), with a .csv of the same cells beside it;
// then the next-page link is followed or the run ends with its message.
class TableHandler final : public QObject, public engine::PageHandler {
    Q_OBJECT
public:
    using QObject::QObject;

    common::CaptureSpec captureSpec(const engine::CollectorContext &ctx) const override;
    void handlePage(const common::PageSnapshot &page, engine::CollectionDriver &driver) override;
    // The walk cannot go on without the page's next link: it ends with the failure counted.
    void pageFailed(const QString &reason, engine::CollectionDriver &driver) override;

    // The main window's current output file: the last file written.
    QString outputFile() const { return m_outputFile; }

    static QString endMessage(int pages, int tables);

Q_SIGNALS:
    void outputFileChanged(const QString &path);

private:
    void finish(engine::CollectionDriver &driver);
    QString mergeFileName(const engine::CollectorContext &ctx, const common::PageSnapshot &page);
    bool save(engine::CollectorContext &ctx, const common::PageSnapshot &page, const QList<QStringList> &rows,
              const QString &rendered);

    QString m_outputFile;
    QString m_mergeName; // the merge file of the run under way, when no name markers are set
    common::GrowingFileRecord m_mergeRecord;
};

} // namespace quillmoss::modes
