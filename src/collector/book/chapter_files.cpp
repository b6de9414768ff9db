/*
 * Decides which files of a folder are chapters and puts them in order. Names are first sorted
 * naturally, then placed either in the collection record's order or by the chapter number read
 * from each file's first non-blank line. readFirstLine reads only the head of a file, so ordering
 * a folder without a record does not decode whole chapters. Every reordering is a stable sort over
 * an already natural order, so files that the record or the numbering cannot place follow at the
 * end in natural order.
 */
#include "collector/book/chapter_files.h"

#include "collector/book/chapter_number.h"
#include "common/app/collection_record.h"
#include "common/text/text_file.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <numeric>
#include <optional>

namespace quillmoss::book {

namespace {
// How much of a file readFirstLine reads before cutting at a line end.
constexpr qint64 kHeadBytes = 4096;
}

void sortNatural(QStringList &names)
{
    QCollator collator;
    // Numeric mode compares runs of digits by value. Names the collator finds equal keep their
    // incoming order, because the sort is stable.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Base names first, so that "2.txt" comes before "2 (1).txt".
    auto base = [](const QString &n) {
        const qsizetype dot = n.lastIndexOf(u'.');
        // The check dot > 0 keeps a name whose only dot comes first, such as ".txt", whole instead
        // of giving it an empty base.
        return dot > 0 ? QStringView(n).left(dot) : QStringView(n);
    };
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(base(a), base(b));
        // Full names only break ties between equal base names, such as one base with two
        // extensions.
        return c != 0 ? c < 0 : collator.compare(a, b) < 0;
    });
}

QStringList chapterFilesIn(const QString &folder)
{
    // QDir::Hidden also lists files that carry the system's hidden attribute. Only names starting
    // with a dot are then removed, and NoSort leaves the ordering to sortNatural.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    // Hidden files are ours (temporary files, undo copies) or the system's, never chapters.
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) { return n.startsWith(u'.'); }),
                names.end());
    sortNatural(names);
    return names;
}

QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray head = f.read(kHeadBytes);
    // A file of at most kHeadBytes is taken whole. A longer one is cut after the head's last LF,
    // and when the head has no LF the rest of the file is read so that the line is not split.
    if (!f.atEnd()) {
        // Cut at a line end so that no character is split; both encodings keep LF a single byte.
        const qsizetype nl = head.lastIndexOf('\n');
        if (nl >= 0) {
            head.truncate(nl + 1);
        } else {
            head += f.readAll();
        }
    }
    const auto text = common::decodeText(head);
    return text ? firstTextLine(text->text) : QString();
}

QStringList orderChapterFiles(const QString &folder, QStringList names)
{
    sortNatural(names);
    const QList<common::RecordEntry> record = common::readCollectionRecord(folder);
    if (!record.isEmpty()) {
        QHash<QString, qsizetype> firstSeen;
        for (qsizetype i = 0; i < record.size(); ++i) {
            // value(name, i) returns the stored index when the name was already seen, so each file
            // keeps its first position in the record.
            firstSeen.insert(record[i].fileName, firstSeen.value(record[i].fileName, i));
        }
        std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
            // Files the record never names get record.size(), which places them after every
            // recorded file, still in natural order.
            const qsizetype ia = firstSeen.value(a, record.size());
            const qsizetype ib = firstSeen.value(b, record.size());
            return ia < ib;
        });
        return names;
    }
    const QDir dir(folder);
    QList<std::optional<ChapterNumber>> numbers;
    numbers.reserve(names.size());
    for (const QString &n : names) {
        numbers.append(chapterNumberOf(readFirstLine(dir.filePath(n)), n));
    }
    // Indices are sorted rather than names so that each number stays paired with its name.
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        // Numbered files go before unnumbered ones. Two unnumbered files compare equal and keep
        // their natural order.
        if (!numbers[a] || !numbers[b]) {
            return numbers[a].has_value() && !numbers[b].has_value();
        }
        return *numbers[a] < *numbers[b];
    });
    QStringList out;
    out.reserve(names.size());
    for (qsizetype i : order) {
        out.append(names[i]);
    }
    return out;
}

} // namespace quillmoss::book
