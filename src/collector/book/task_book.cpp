/*
 * Builds a task's chapter list from the folder's collection record and writes those chapters out
 * as one text book. taskBookChapters maps each record source to its last-named file and keeps only
 * checked list entries whose file still exists. writeBookText reads those files back, drops a
 * first line that repeats the heading, and writes one UTF-8 file with a BOM and CR LF line ends.
 */
#include "collector/book/task_book.h"

#include "collector/book/chapter_number.h"
#include "collector/book/text_lines.h"
#include "common/app/collection_record.h"
#include "common/text/ansi_file.h"
#include "common/text/text_file.h"
#include "common/text/text_tools.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace quillmoss::book {

TaskBook taskBookChapters(const QString &folder, const QList<tasks::UrlEntry> &entries)
{
    TaskBook book;
    const QList<common::RecordEntry> record = common::readCollectionRecord(folder);
    book.fromRecord = !record.isEmpty();
    if (!book.fromRecord) {
        return book;
    }
    QHash<QString, QString> newest; // source address -> the file saved last from it
    for (const common::RecordEntry &r : record) {
        // insert overwrites, so the last record entry for an address wins; the record's order
        // decides which file is newest.
        newest.insert(r.source, r.fileName);
    }
    const QDir dir(folder);
    for (const tasks::UrlEntry &e : entries) {
        if (!e.checked) {
            continue;
        }
        const QString name = newest.value(e.url);
        // An address absent from the record (empty name) and a file since deleted both end up in
        // missing.
        if (name.isEmpty() || !QFileInfo(dir.filePath(name)).isFile()) {
            book.missing.append(e.url);
            continue;
        }
        book.chapters.append({dir.filePath(name), e.title, e.volume});
    }
    return book;
}

QString writeBookText(const QString &output, const QString &title, const QString &author,
                      const QList<EpubChapter> &chapters)
{
    const QString crlf = QStringLiteral("\r\n");
    QString out = title + crlf;
    if (!author.isEmpty()) {
        out += QStringLiteral("作者：") + author + crlf;
    }
    QString volume;
    int written = 0;
    for (const EpubChapter &c : chapters) {
        const auto text = common::readTextFile(c.path);
        if (!text) {
            continue;
        }
        QStringList lines;
        forEachTextLine(text->text, [&](QStringView line) {
            lines.append(line.toString());
            return true;
        });
        if (lines.isEmpty()) {
            continue;
        }
        // Lines from forEachTextLine are already trimmed and never blank. An untitled chapter
        // therefore takes its first line as heading, and the next step drops that line from the
        // body.
        const QString heading = c.title.isEmpty() ? lines.first() : common::trimSpaces(c.title);
        if (common::trimSpaces(lines.first()) == heading) {
            lines.removeFirst();
        }
        // A volume name is written only when it differs from the previous chapter's. Volumes "A",
        // "", "A" write "A" twice, because the empty one resets volume.
        if (!c.volume.isEmpty() && c.volume != volume) {
            out += crlf + c.volume + crlf;
        }
        volume = c.volume;
        out += crlf + heading + crlf;
        for (const QString &l : std::as_const(lines)) {
            out += common::kIndent.toString() + l + crlf;
        }
        ++written;
    }
    // Chapters that cannot be read or hold only blank lines are skipped; if all are skipped,
    // nothing is written.
    if (written == 0) {
        return QStringLiteral("没有可以合并的章节");
    }
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += out.toUtf8();
    if (!common::writeFileAtomic(output, bytes, common::WriteMode::Synced)) {
        return QStringLiteral("无法写入%1").arg(QDir::toNativeSeparators(output));
    }
    return {};
}

} // namespace quillmoss::book
