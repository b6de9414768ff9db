/*
 * Draws tables as box-character text for the editor and the saved files. HTML tables go through
 * txttab, and separator-split text goes through drawtab; both end in renderTable, and csvText
 * writes the same rows as CSV. TableHandler works on each page: it renders and saves the first
 * matching table as a .txt and .csv pair, or appends both to a merged file. Then it loads the
 * next-page link through the event loop, or pauses the job with a summary.
 */
#include "collector/modes/tables.h"

#include "collector/engine/saving.h"
#include "common/app/collection_record.h"
#include "common/text/ansi_file.h"
#include "common/text/markers.h"
#include "common/text/text_tools.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace quillmoss::modes {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Marks a row end inside txttab; a character no web page writes, so a "|" in a cell stays text.
constexpr QChar kRowMark = QChar(0xE000);

// Keeps a cell on one line of the drawn table. A "\r\n" pair becomes a single space, not two,
// because it is replaced before the lone characters.
QString oneLine(const QString &cell)
{
    if (!cell.contains(u'\r') && !cell.contains(u'\n')) {
        return cell;
    }
    QString s = cell;
    s.replace(kCrLf, QStringLiteral(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

QString repeated(QStringView piece, qsizetype n)
{
    QString s;
    s.reserve(n * piece.size());
    for (qsizetype i = 0; i < n; ++i) {
        s += piece;
    }
    return s;
}

// Each column gets widths[c] / 2 pieces. renderTable makes every width even, so no width is lost
// to the halving: width 6 gives 3 pieces.
QString borderLine(const QList<qsizetype> &widths, QStringView left, QStringView piece, QStringView joint,
                   QStringView right)
{
    QString s = left.toString();
    for (qsizetype c = 0; c < widths.size(); ++c) {
        if (c > 0) {
            s += joint;
        }
        s += repeated(piece, widths[c] / 2);
    }
    s += right;
    s += kCrLf;
    return s;
}

// Lower-cases the markup only (everything from "<" to the next ">"), so that tags match in
// any letter case while the cell text keeps its own.
QString lowerTags(const QString &html)
{
    // An unclosed "<" lowers everything up to the end of the string.
    QString s = html;
    bool inTag = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'<') {
            inTag = true;
        } else if (c == u'>') {
            inTag = false;
        } else if (inTag) {
            s[i] = c.toLower();
        }
    }
    return s;
}

// Replaces s only when common::DelBetween gives a result; otherwise s stays as it was and false is
// returned, and txttab then gives "".
bool delBetween(QString &s, const QString &a, const QString &b)
{
    auto r = common::DelBetween(s, a, b, QString());
    if (!r) {
        return false;
    }
    s = *r;
    return true;
}

} // namespace

// Decides right alignment. All "%" signs are removed first, and a number may have a sign,
// thousands commas, a decimal part, an exponent and outer spaces. "1,234.5%" and " -3 " match;
// "12a" and "" do not.
bool isNumericCell(const QString &cell)
{
    static const QRegularExpression number(QStringLiteral(
        "^ *[+-]? *(?:[0-9][0-9,]*(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)? *$"));
    QString s = cell;
    s.remove(u'%');
    return number.match(s).hasMatch();
}

// The first row fixes the column count. Shorter rows get empty cells, and cells beyond that count
// are dropped. Gives "" when input or its first row is empty.
QString renderTable(const QList<QStringList> &input)
{
    if (input.isEmpty() || input.first().isEmpty()) {
        return {};
    }
    const qsizetype columns = input.first().size();
    QList<QStringList> rows;
    rows.reserve(input.size());
    QList<qsizetype> widths(columns, 0);
    for (const QStringList &in : input) {
        QStringList cells;
        cells.reserve(columns);
        for (qsizetype c = 0; c < columns; ++c) {
            const QString cell = c < in.size() ? oneLine(in[c]) : QString();
            widths[c] = qMax(widths[c], common::ansiWidth(cell));
            cells.append(cell);
        }
        rows.append(cells);
    }
    // Widths become even, and an empty column gets 2 so its border has at least one piece: 5
    // becomes 6, 0 becomes 2.
    for (qsizetype &w : widths) {
        if (w == 0) {
            w = 2;
        } else if (w % 2) {
            ++w;
        }
    }

    QString out;
    // A heavy frame around the table, with light lines between every pair of rows.
    out += borderLine(widths, u"┏", u"━", u"┯", u"┓");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            out += borderLine(widths, u"┠", u"─", u"┼", u"┨");
        }
        out += u'┃';
        for (qsizetype c = 0; c < columns; ++c) {
            if (c > 0) {
                out += u'│';
            }
            const QString &cell = rows[r][c];
            // Pads each cell to its column width. Numeric cells get the padding on the left, so
            // they are right-aligned; all other cells get it on the right.
            const QString pad(widths[c] - common::ansiWidth(cell), u' ');
            if (isNumericCell(cell)) {
                out += pad;
                out += cell;
            } else {
                out += cell;
                out += pad;
            }
        }
        out += u'┃';
        out += kCrLf;
    }
    out += borderLine(widths, u"┗", u"━", u"┷", u"┛");
    return out;
}

// Splits text into CRLF lines and each line on separator. The text comes back unchanged when
// either argument is empty, when no line is left, or when nothing can be drawn.
QString drawtab(const QString &text, const QString &separator)
{
    if (text.isEmpty() || separator.isEmpty()) {
        return text;
    }
    const QStringList lines = text.split(kCrLf);
    const qsizetype columns = lines.first().split(separator).size();
    // Only one trailing blank line is dropped; the empty piece after a final CRLF is that line.
    qsizetype last = lines.size() - 1;
    if (common::trimmed(lines.last()).isEmpty()) {
        --last;
    }
    // Only a single blank line gets here.
    if (last < 0) {
        return text;
    }
    QList<QStringList> rows;
    rows.reserve(last + 1);
    for (qsizetype r = 0; r <= last; ++r) {
        QStringList cells = common::trimSpaces(lines[r]).split(separator);
        if (r == 0) {
            // The untrimmed first line fixes the column count.
            while (cells.size() < columns) {
                cells.append(QString());
            }
        }
        rows.append(cells);
    }
    const QString out = renderTable(rows);
    return out.isEmpty() ? text : out;
}

// Strips an HTML table down to rows. A "</tr>" becomes kRowMark, and "</td>" and "</th>" become
// tabs; link, row and cell tags are removed, then every remaining tag, then four entities are
// decoded. If any removal step fails, the result is "".
QString txttab(const QString &webtab)
{
    QString s = lowerTags(webtab);
    // A table tag is cut only when both tags are present. The attributes of "<table" are then
    // skipped by dropping everything up to the first ">". Without the tags the whole input is read
    // as rows.
    if (s.contains(QStringLiteral("<table")) && s.contains(QStringLiteral("</table>"))) {
        s = common::FindStrMulti(s, QStringLiteral("<table"), QStringLiteral("</table>"), QString());
        const qsizetype gt = s.indexOf(u'>');
        s = gt < 0 ? QString() : s.mid(gt + 1);
    }
    // Tabs in the text are removed because a tab later separates cells.
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "), Qt::CaseInsensitive);
    s.remove(u'\t');
    // Line breaks of the HTML source are white space between tags, not row ends.
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    // The row tag goes first because the general "<"…">" removal at the end would also take
    // "</tr>" before it could become a row mark. "</tr>" does not start with "<tr", so it survives
    // this step.
    if (!delBetween(s, QStringLiteral("<tr"), QStringLiteral(">"))) {
        return {};
    }
    s.replace(QStringLiteral("</tr>"), QString(kRowMark));
    if (!delBetween(s, QStringLiteral("<a"), QStringLiteral(">"))) {
        return {};
    }
    s.remove(QStringLiteral("</a>"));
    if (!delBetween(s, QStringLiteral("<td"), QStringLiteral(">"))) {
        return {};
    }
    s.replace(QStringLiteral("</td>"), QStringLiteral("\t"));
    if (!delBetween(s, QStringLiteral("<th"), QStringLiteral(">"))) {
        return {};
    }
    s.replace(QStringLiteral("</th>"), QStringLiteral("\t"));
    if (!delBetween(s, QStringLiteral("<"), QStringLiteral(">"))) {
        return {};
    }
    // Entities are decoded after all tags are gone, so a decoded "<" is never taken as markup.
    // "&amp;lt;" is not touched by the "&lt;" step and ends as the text "&lt;".
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive);

    QList<QStringList> rows;
    // Each row-mark stretch is one row. A stretch with no tab that is blank is skipped, and one
    // with no tab but with text becomes a one-cell row. "a\tb\t " splits to three cells and loses
    // the blank last one.
    for (const QString &segment : s.split(kRowMark)) {
        const bool hasCells = segment.contains(u'\t');
        if (!hasCells && common::trimmed(segment).isEmpty()) {
            continue; // white space between rows
        }
        QStringList cells = segment.split(u'\t');
        if (hasCells && common::trimmed(cells.last()).isEmpty()) {
            cells.removeLast(); // after the row's last cell
        }
        for (QString &c : cells) {
            c = common::trimSpaces(c);
        }
        rows.append(cells);
    }
    return renderTable(rows);
}

// A cell is quoted when it holds a comma, a quote or a line break, and its quotes are doubled: say
// "hi", becomes "say ""hi"",". Every row ends in CRLF, and rows may differ in length.
QString csvText(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0) {
                out += u',';
            }
            const QString &cell = row[c];
            if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\r') || cell.contains(u'\n')) {
                QString q = cell;
                q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                out += u'"' + q + u'"';
            } else {
                out += cell;
            }
        }
        out += kCrLf;
    }
    return out;
}

// ---- gettab ----

namespace {

// Used only to test whether the table begins with the link filter: cells are joined by tabs and
// rows by CRLF.
QString tableText(const common::TableInfo &t)
{
    QStringList lines;
    for (const QStringList &row : t.rows) {
        lines.append(row.join(u'\t'));
    }
    return lines.join(kCrLf);
}

// The rows of a table as the mode gathers them: cells trimmed; once the text gathered so far
// holds the last two characters of the next-page name, the rows run on without a break.
QList<QStringList> gatherRows(const common::TableInfo &t, const QString &nextPageName)
{
    // The match uses the last two characters of the name. gathered is never reset, so from the
    // first row where it matches, every later row is added to current. The rest of the table then
    // becomes one row at the end.
    const QString tail = nextPageName.right(2);
    QList<QStringList> rows;
    QStringList current;
    QString gathered;
    for (const QStringList &row : t.rows) {
        for (const QString &cell : row) {
            const QString c = common::trimSpaces(cell);
            current.append(c);
            gathered += c;
            gathered += u',';
        }
        if (current.isEmpty()) {
            continue;
        }
        if (!nextPageName.isEmpty() && gathered.contains(tail)) {
            continue;
        }
        rows.append(current);
        current.clear();
    }
    if (!current.isEmpty()) {
        rows.append(current);
    }
    return rows;
}

// Creates the file when it is missing. Returns true only when every byte was written and flushed.
bool appendBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    return f.write(bytes) == bytes.size() && f.flush();
}

// The UTF-8 byte order mark is added only when asked for. save asks only when the CSV file is new,
// so an appended CSV keeps a single mark at its start.
QByteArray csvBytes(const QList<QStringList> &rows, bool withBom)
{
    QByteArray b = withBom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return b + csvText(rows).toUtf8();
}

// Drops the last four characters, the ".txt": "d/table.txt" gives "d/table.csv".
QString csvPathOf(const QString &txtPath) { return txtPath.left(txtPath.size() - 4) + QStringLiteral(".csv"); }

// Fragments are ignored, so a link such as "#top" to the same page is not taken as the next page.
bool sameAddress(const QString &a, const QString &b)
{
    return QUrl(a).adjusted(QUrl::RemoveFragment) == QUrl(b).adjusted(QUrl::RemoveFragment);
}

} // namespace

QString TableHandler::endMessage(int pages, int tables)
{
    return QStringLiteral("    表格数据采集完毕，共采集了%1个网页上的%2个表格，如果需要    \r\n"
                          "你可以将保存的文件扩展名改为CSV后用EXCEL打开编辑!    ")
        .arg(pages)
        .arg(tables);
}

// Links are captured only when a next-page name is set, because only then does handlePage read
// them. Body text is not needed.
common::CaptureSpec TableHandler::captureSpec(const engine::CollectorContext &ctx) const
{
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.tables = true;
    spec.links = !ctx.settings->nextPageName().isEmpty();
    return spec;
}

// With name markers, the name is cut from the page title, or from the URL when the title is empty.
// Without markers, or when the cut is empty, the name taken from the run's first page is kept for
// the whole run. An empty title, or one that starts with ".", gives "table".
QString TableHandler::mergeFileName(const engine::CollectorContext &ctx, const common::PageSnapshot &page)
{
    const QString location = page.title.isEmpty() ? page.url : page.title;
    const QString a = ctx.settings->nameStartMarker();
    const QString b = ctx.settings->nameEndMarker();
    if (!common::trimmed(a).isEmpty() || !common::trimmed(b).isEmpty()) {
        const QString cut = common::trimSpaces(engine::cleanFileName(common::FindStrMulti(location, a, b, QString())));
        if (!cut.isEmpty()) {
            return cut;
        }
    }
    // Without name markers the whole run goes into one file named after its first page.
    if (ctx.job->pageCount == 0 || m_mergeName.isEmpty()) {
        m_mergeName = common::trimSpaces(engine::cleanFileName(page.title));
        if (m_mergeName.isEmpty() || m_mergeName.startsWith(u'.')) {
            m_mergeName = QStringLiteral("table");
        }
    }
    return m_mergeName;
}

bool TableHandler::save(engine::CollectorContext &ctx, const common::PageSnapshot &page,
                        const QList<QStringList> &rows, const QString &rendered)
{
    const QString folder = ctx.files->saveFolder();
    const QByteArray text = common::toAnsi(rendered + kCrLf);
    bool ok = false;
    QString path;
    if (!ctx.settings->mergeAfterCollect()) {
        // UniqueFileName is asked again until the .csv beside the chosen .txt is free too, so the
        // pair never overwrites an earlier pair.
        path = engine::UniqueFileName(folder + QStringLiteral("table.txt"));
        while (QFileInfo::exists(csvPathOf(path))) {
            path = engine::UniqueFileName(path);
        }
        // The CSV is written only after the text file succeeds, and the record is made only when
        // both files were written.
        ok = common::writeFileAtomic(path, text) && common::writeFileAtomic(csvPathOf(path), csvBytes(rows, true));
        if (ok) {
            common::recordSavedFile(path, engine::recordMode(ctx), page.url);
        }
    } else {
        path = folder + mergeFileName(ctx, page) + QStringLiteral(".txt");
        const QString csv = csvPathOf(path);
        // Whether the CSV file exists is checked before the append, so only a new CSV gets the
        // byte order mark.
        const bool newCsv = !QFileInfo::exists(csv);
        ok = appendBytes(path, text) && appendBytes(csv, csvBytes(rows, newCsv));
        if (ok) {
            // The merged file grows with every page: its record carries on from the last append.
            m_mergeRecord.recordAppend(path, text, engine::recordMode(ctx), page.url);
        }
    }
    // Set even when saving fails, so that the end message at the failure can name the file.
    m_outputFile = path;
    Q_EMIT outputFileChanged(path);
    ctx.files->refresh();
    return ok;
}

void TableHandler::handlePage(const common::PageSnapshot &page, engine::CollectionDriver &driver)
{
    engine::CollectorContext &ctx = driver.context();
    engine::CollectionJob &job = driver.job();
    const engine::CollectionSettings &s = *ctx.settings;
    const QString filter = s.linkFilter();
    const QString nextName = s.nextPageName();

    // Only the first table that matches the filter and has at least one cell is shown and saved on
    // each page.
    for (const common::TableInfo &t : page.tables) {
        if (!tableText(t).startsWith(filter)) {
            continue;
        }
        const QList<QStringList> rows = gatherRows(t, nextName);
        if (rows.isEmpty()) {
            continue; // a matching table without any cell: look on
        }
        const QString rendered = renderTable(rows);
        ++job.itemCount;
        ctx.editor->setText(rendered);
        // A save failure ends the job at once: no page count is kept and no next page is followed.
        if (!save(ctx, page, rows, rendered)) {
            driver.EndCollection(QStringLiteral("    表格文件保存失败：%1    ").arg(m_outputFile));
            ctx.status->setProgressVisible(false);
            return;
        }
        break;
    }

    // The page is counted even when no table on it matched.
    ++job.pageCount;
    ctx.status->setPanel(1, QStringLiteral("采集网页数:%1").arg(job.pageCount));
    ctx.status->setPanel(2, QStringLiteral("采集表格数:%1").arg(job.itemCount));

    QString next;
    if (!nextName.isEmpty()) {
        // Takes the first link whose text or HTML holds the name, whose address is not empty and
        // which does not point back to this page.
        for (const common::LinkInfo &link : page.links) {
            if ((link.innerText.contains(nextName) || link.innerHTML.contains(nextName)) && !link.href.isEmpty()
                && !sameAddress(link.href, page.url)) {
                next = link.href;
                break;
            }
        }
    }
    if (!next.isEmpty()) {
        ctx.settings->setStartAddress(next);
        // The load waits for the event loop. It is dropped when the driver is gone, has stopped,
        // or has switched to another mode meanwhile.
        QPointer<engine::CollectionDriver> d(&driver);
        QTimer::singleShot(0, this, [d, next] {
            if (d && d->isRunning() && d->job().mode == engine::CollectionMode::PageByPageTables) {
                d->load(next);
            }
        });
        return;
    }
    finish(driver);
}

// The job is paused rather than ended. The summary, with its failure counts, goes to the prompter
// when there is one, and the two count panels are cleared.
void TableHandler::finish(engine::CollectionDriver &driver)
{
    engine::CollectorContext &ctx = driver.context();
    const QString message = driver.withFailureCounts(endMessage(driver.job().pageCount, driver.job().itemCount));
    driver.PauseCollection();
    if (ctx.prompter) {
        ctx.prompter->info(message);
    }
    ctx.status->setPanel(1, QString());
    ctx.status->setPanel(2, QString());
}

// A failed page is counted and stops the walk there, with no retry.
void TableHandler::pageFailed(const QString &, engine::CollectionDriver &driver)
{
    ++driver.job().failedCount;
    finish(driver);
}

} // namespace quillmoss::modes
