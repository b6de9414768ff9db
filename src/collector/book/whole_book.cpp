/*
 * Finishes a whole-book run and gives the window helpers for naming and placing the book.
 * finishWholeBook takes the task's chapter files from the collection record and may remove ad
 * lines. It writes the EPUB and the text, then audits the chapter files, gathering progress lines
 * along the way. The removed lines are the ones ticked now plus those remembered in a hidden file
 * in the chapter folder, which it rewrites. removeKnownAdLines applies the remembered lines to
 * chapters added later. tocAddress, safeBookName and the path helpers turn typed input and titles
 * into addresses and file paths.
 */
#include "collector/book/whole_book.h"

#include "collector/book/chapter_audit.h"
#include "collector/book/repeated_lines.h"
#include "collector/book/task_book.h"
#include "collector/tasks/task_file.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace quillmoss::book {

namespace {

QString adLinesFile(const QString &folder) { return QDir(folder).filePath(QStringLiteral(".quillmoss-ad-lines.txt")); }

// Entries are split on LF only and empty ones skipped. A missing file gives an empty set, so
// removeKnownAdLines then does nothing.
QSet<QString> knownAdLines(const QString &folder)
{
    QSet<QString> out;
    QFile f(adLinesFile(folder));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            out.insert(line);
        }
    }
    return out;
}

void rememberAdLines(const QString &folder, const QSet<QString> &lines)
{
    // Sorting makes the file's content depend only on the set, not on hash order.
    QStringList sorted(lines.cbegin(), lines.cend());
    sorted.sort();
    common::writeFileAtomic(adLinesFile(folder), (sorted.join(u'\n') + u'\n').toUtf8(), common::WriteMode::Batch);
}

// The lines that tell what a removal did.
QStringList cleanLines(int kinds, const CleanResult &clean)
{
    // kinds is how many distinct lines were asked for, not how many were found in the files.
    QStringList lines{QStringLiteral("去除各章重复广告行：%1 种，共 %2 行，改动 %3 个文件")
                          .arg(kinds)
                          .arg(clean.linesRemoved)
                          .arg(clean.changed.size())};
    if (!clean.failed.isEmpty()) {
        lines.append(QStringLiteral("无法改写（保持原样）：%1").arg(clean.failed.join(QStringLiteral("、"))));
    }
    return lines;
}

// Returns bare file names, because the repeated-line functions join them to the chapter folder
// themselves.
QStringList chapterFileNames(const TaskBook &taskBook)
{
    QStringList files;
    for (const EpubChapter &c : std::as_const(taskBook.chapters)) {
        files.append(QFileInfo(c.path).fileName());
    }
    return files;
}

} // namespace

QStringList removeKnownAdLines(const QString &chapterFolder, const QList<tasks::UrlEntry> &entries)
{
    const QSet<QString> known = knownAdLines(chapterFolder);
    if (known.isEmpty()) {
        return {};
    }
    // Only files the record names for checked entries are cleaned; other files in the folder stay
    // untouched.
    const QStringList files = chapterFileNames(taskBookChapters(chapterFolder, entries));
    const CleanResult clean = removeRepeatedLines(chapterFolder, files, known);
    // Unreadable files alone produce no report.
    if (clean.linesRemoved == 0 && clean.failed.isEmpty()) {
        return {};
    }
    return cleanLines(known.size(), clean);
}

QString tocAddress(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid()) {
        return {};
    }
    if (url.scheme() == QLatin1String("file")) {
        return url.toString();
    }
    const QString host = url.host();
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!web || (!host.contains(u'.') && !host.contains(u':') && host != QLatin1String("localhost"))) {
        return {};
    }
    return url.toString();
}

QString safeBookName(const QString &title)
{
    QString name = title;
    // Backslash, slash, colon, * ? " < > | and U+0000 to U+001F become spaces; simplified then
    // collapses the runs of spaces.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral(" "));
    name = common::trimSpaces(name.simplified());
    // Dots are removed one at a time with spaces trimmed in between, so ". .abc" becomes "abc".
    while (name.startsWith(u'.')) {
        name = common::trimSpaces(name.mid(1));
    }
    if (name.compare(QLatin1String("sbject"), Qt::CaseInsensitive) == 0) {
        name += QStringLiteral("（书）");
    }
    // Room for the suffixes of the task's files within a file name's length.
    return name.left(100);
}

QString wholeBookEpubPath(const QString &outFolder, const QString &name)
{
    return QDir(outFolder).filePath(name + QStringLiteral(".epub"));
}

QString wholeBookTextPath(const QString &outFolder, const QString &name)
{
    return QDir(outFolder).filePath(name + QStringLiteral(".txt"));
}

QString keptEpubPath(const QString &chapterFolder, const QString &title)
{
    // cleanPath removes a trailing slash, so fileName gives the folder's own name: "/out/Book/"
    // gives "Book".
    const QFileInfo folder(QDir::cleanPath(chapterFolder));
    // Only a folder named exactly after the title, with that EPUB already beside it, takes the
    // beside path.
    if (folder.fileName() == title) {
        const QString beside = wholeBookEpubPath(folder.absolutePath(), title);
        if (QFileInfo::exists(beside)) {
            return beside;
        }
    }
    return defaultEpubPath(chapterFolder, title);
}

BookFinish finishWholeBook(const QString &chapterFolder, const QString &title, const QString &author,
                           const QList<tasks::UrlEntry> &entries, bool removeAdLines, const QString &epubPath,
                           const QString &txtPath)
{
    BookFinish out;
    TaskBook taskBook = taskBookChapters(chapterFolder, entries);
    const QStringList files = chapterFileNames(taskBook);

    // The scan runs only when the record names at least one chapter file.
    if (removeAdLines && !files.isEmpty()) {
        // The lines the window's "去除各章重复广告行" ticks: the site's own, in many chapters.
        const RepeatedScan scan = scanRepeatedLines(chapterFolder, files);
        // The lines removed before stay known: a few new chapters alone would not make them
        // common enough to be found again.
        QSet<QString> ticked = knownAdLines(chapterFolder);
        for (const RepeatedLine &l : scan.candidates) {
            if (l.ticked) {
                ticked.insert(l.text);
            }
        }
        if (!ticked.isEmpty()) {
            // The set is remembered before removing, so the lines stay known even if some files
            // cannot be rewritten.
            rememberAdLines(chapterFolder, ticked);
            const CleanResult clean = removeRepeatedLines(chapterFolder, files, ticked);
            out.adLinesRemoved = clean.linesRemoved;
            out.lines += cleanLines(int(ticked.size()), clean);
        } else {
            out.lines.append(QStringLiteral("去除各章重复广告行：没有发现重复行"));
        }
    }

    if (!epubPath.isEmpty()) {
        // With no chapter the EPUB is not attempted and the finish counts as failed.
        if (taskBook.chapters.isEmpty()) {
            out.lines.append(QStringLiteral("没有采集到章节，没有生成 EPUB"));
            out.ok = false;
        } else {
            EpubRequest request;
            request.chapters = taskBook.chapters;
            request.title = title;
            request.author = author;
            request.output = epubPath;
            const EpubResult r = writeEpub(request);
            if (r.ok) {
                out.epubPath = epubPath;
                out.lines.append(QStringLiteral("EPUB：%1（%2 章）").arg(QDir::toNativeSeparators(epubPath)).arg(r.chapters));
            } else {
                out.ok = false;
                out.lines.append(QStringLiteral("EPUB 没有生成：%1").arg(r.error));
            }
        }
    }
    if (!txtPath.isEmpty()) {
        // An empty chapter list gives its own message without writing; otherwise writeBookText's
        // result is used, which is "" on success.
        const QString error = taskBook.chapters.isEmpty() ? QStringLiteral("没有采集到章节")
                                                          : writeBookText(txtPath, title, author, taskBook.chapters);
        if (error.isEmpty()) {
            out.txtPath = txtPath;
            out.lines.append(QStringLiteral("TXT：%1（%2 章）")
                                 .arg(QDir::toNativeSeparators(txtPath))
                                 .arg(taskBook.chapters.size()));
        } else {
            out.ok = false;
            out.lines.append(QStringLiteral("TXT 没有生成：%1").arg(error));
        }
    }

    // The audit runs last, on the files as cleaned, against the addresses of the checked entries.
    AuditInput audit;
    audit.folder = chapterFolder;
    audit.files = files;
    for (const tasks::UrlEntry &e : entries) {
        if (e.checked) {
            audit.checkedAddresses.append(e.url);
        }
    }
    if (!files.isEmpty()) {
        const AuditReport report = auditChapters(audit);
        out.lines.append(report.findings.isEmpty() ? QStringLiteral("章节检查：%1 章，没有发现问题").arg(report.chapters)
                                                   : auditSummary(report));
        for (const AuditFinding &f : report.findings) {
            out.findings.append(QStringLiteral("  %1 %2：%3").arg(findingKindName(f.kind), f.number, f.finding));
        }
        // The findings are kept apart for the summary and also appended to the lines, so they show
        // last in the progress.
        out.lines += out.findings;
    }
    return out;
}

} // namespace quillmoss::book
