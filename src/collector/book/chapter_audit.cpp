/*
 * Reads each chapter file of a folder, decodes it, and works out its number, visible length and
 * placeholder status. It then reports findings in passes: unreadable files while reading,
 * identical texts, gaps and shared numbers along the sorted numbering, placeholders and short
 * chapters measured against the median length, and checked addresses missing from the collection
 * record. The identical-text pass must run before the numbering pass, because the copyOf map it
 * fills lets a copy under the same number be reported only once. Each finding's addresses come
 * from the folder's collection record.
 */
#include "collector/book/chapter_audit.h"

#include "collector/book/chapter_files.h"
#include "collector/book/chapter_number.h"
#include "common/app/collection_record.h"
#include "common/text/text_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <optional>

namespace quillmoss::book {

namespace {

// Placeholder pages are short: under this many characters, and either very short or well under
// the median. A real chapter that mentions "请稍后" or "404" in its text is none.
constexpr qsizetype kPlaceholderMaxChars = 500;
// A page under this many visible characters is tested for markers whatever the median. Between
// this and kPlaceholderMaxChars, a page is tested only when it is below kPlaceholderShare of the
// median. With a median of 1000, a 450-character page is tested, since it is under 500. With a
// median of 600, a 350-character page is not, since it is at least 300.
constexpr qsizetype kPlaceholderSureChars = 200;
constexpr double kPlaceholderShare = 0.5;

// One decoded chapter file. number is empty when neither the first text line nor the name yields
// one. marker holds the first matching placeholder word once placeholder is set.
struct Chapter {
    QString name;
    QString text;
    std::optional<ChapterNumber> number;
    qsizetype length = 0; // characters other than spaces and line breaks
    bool placeholder = false;
    QString marker;
};

// Counts UTF-16 code units other than ASCII space, CR, LF, tab, U+3000 and U+FEFF. A character
// outside the BMP therefore counts twice, and a file holding only blanks has length 0.
qsizetype visibleLength(QStringView text)
{
    qsizetype n = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u != u' ' && u != u'\r' && u != u'\n' && u != u'\t' && u != 0x3000 && u != 0xFEFF) {
            ++n;
        }
    }
    return n;
}

QString numberText(const ChapterNumber &n)
{
    // A volume of 0 means no volume and gives just the number, e.g. "12". Volume 2 with number 5
    // gives "第2卷 第5".
    return n.volume ? QStringLiteral("第%1卷 第%2").arg(n.volume).arg(n.number) : QString::number(n.number);
}

QString numberRangeText(qint64 volume, qint64 first, qint64 last)
{
    // Volume 0 with 5 to 7 gives "5-7", and 3 to 3 gives "3". A non-zero volume adds the same
    // prefix that numberText uses.
    const QString range = first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
    return volume ? QStringLiteral("第%1卷 第%2").arg(volume).arg(range) : range;
}

QString quotedList(const QStringList &names)
{
    QStringList q;
    for (const QString &n : names) {
        q.append(QStringLiteral("“%1”").arg(n));
    }
    return q.join(u'、');
}

} // namespace

const QStringList &placeholderMarkers()
{
    // Built once, on the first call. auditChapters tries the words in this order, without case,
    // and keeps the first one found.
    static const QStringList markers{
        QStringLiteral("正在加载"),   QStringLiteral("加载中"),     QStringLiteral("请稍后"),
        QStringLiteral("请稍候"),     QStringLiteral("内容更新中"), QStringLiteral("正在手打中"),
        QStringLiteral("404"),        QStringLiteral("访问过于频繁"), QStringLiteral("验证码"),
        QStringLiteral("Not Found"),  QStringLiteral("502 Bad Gateway"), QStringLiteral("503 Service"),
        QStringLiteral("章节不存在"), QStringLiteral("内容加载失败"),
    };
    return markers;
}

QString findingKindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Gap: return QStringLiteral("缺章");
    case FindingKind::DoubledNumber: return QStringLiteral("章节号重复");
    case FindingKind::DoubledText: return QStringLiteral("内容重复");
    case FindingKind::Short: return QStringLiteral("内容过短");
    case FindingKind::Placeholder: return QStringLiteral("占位或错误页");
    case FindingKind::NotCollected: return QStringLiteral("未采集");
    case FindingKind::Unreadable: return QStringLiteral("无法读取");
    }
    // Reached only for a value outside the listed enumerators, which gives an empty name.
    return {};
}

QString auditSummary(const AuditReport &report)
{
    return QStringLiteral("章节检查：发现%1处问题").arg(report.findings.size());
}

AuditReport auditChapters(const AuditInput &input)
{
    AuditReport report;
    const QDir dir(input.folder);
    // An empty list means the whole folder, already in natural order. A given list is used in its
    // own order.
    const QStringList names = input.files.isEmpty() ? chapterFilesIn(input.folder) : input.files;

    const QList<common::RecordEntry> record = common::readCollectionRecord(input.folder);
    QHash<QString, QString> sourceOf; // file name -> its latest recorded address
    QSet<QString> recordedSources;
    // When the record names a file more than once, insert replaces the earlier value, so the last
    // entry's address wins. Entries without a source feed neither map.
    for (const common::RecordEntry &e : record) {
        if (!e.source.isEmpty()) {
            sourceOf.insert(e.fileName, e.source);
            recordedSources.insert(e.source);
        }
    }
    // Gives the recorded addresses of the files in file order, without repeats. Files the record
    // lacks add nothing, so the result can be empty.
    auto addressesOf = [&](const QStringList &files) {
        QStringList out;
        for (const QString &f : files) {
            const QString a = sourceOf.value(f);
            if (!a.isEmpty() && !out.contains(a)) {
                out.append(a);
            }
        }
        return out;
    };

    QList<Chapter> chapters;
    chapters.reserve(names.size());
    for (const QString &name : names) {
        QFile f(dir.filePath(name));
        std::optional<common::DecodedText> decoded;
        if (f.open(QIODevice::ReadOnly)) {
            decoded = common::decodeText(f.readAll());
        }
        // A failed open and a failed decode both give an Unreadable finding with no number. Such
        // files take no part in any later pass and are not counted in report.chapters.
        if (!decoded) {
            report.findings.append({FindingKind::Unreadable, QString(), {name},
                                    QStringLiteral("无法读取，或不是GB18030/UTF-8文本"), addressesOf({name})});
            continue;
        }
        Chapter c;
        c.name = name;
        c.text = std::move(decoded->text);
        c.number = chapterNumberOf(firstTextLine(c.text), name);
        c.length = visibleLength(c.text);
        chapters.append(std::move(c));
    }
    report.chapters = int(chapters.size());

    QList<qsizetype> lengths;
    for (const Chapter &c : chapters) {
        lengths.append(c.length);
    }
    qsizetype median = 0;
    if (!lengths.isEmpty()) {
        // Takes the upper median. nth_element, run on this copy of the lengths, puts index size/2
        // in place, so lengths {100, 300, 500, 900} give 500. With no chapters the median stays 0.
        std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
        median = lengths[lengths.size() / 2];
    }
    for (Chapter &c : chapters) {
        if (c.length >= kPlaceholderMaxChars ||
            (c.length >= kPlaceholderSureChars && double(c.length) >= kPlaceholderShare * double(median))) {
            continue;
        }
        for (const QString &m : placeholderMarkers()) {
            if (c.text.contains(m, Qt::CaseInsensitive)) {
                c.placeholder = true;
                c.marker = m;
                break;
            }
        }
    }

    // The same text under several names (placeholders are alike by nature and reported apart).
    QHash<QString, QString> copyOf; // a file -> the first file of the same text
    // Placeholders and blank files are left out. Texts are grouped by hash, and each group is then
    // split by exact comparison, so a hash collision never makes two different texts a match.
    QHash<size_t, QList<qsizetype>> byHash;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        if (!chapters[i].placeholder && chapters[i].length > 0) {
            byHash[qHash(chapters[i].text)].append(i);
        }
    }
    // QHash iterates in no set order, so the DoubledText findings can come in any order among
    // themselves.
    for (auto it = byHash.cbegin(); it != byHash.cend(); ++it) {
        // Each round takes the texts equal to the group's first, reports them when there are two
        // or more, and repeats on the rest. For a group [a, b, c] where a and c match, round one
        // reports a and c, and round two leaves only b.
        QList<qsizetype> rest = it.value();
        while (rest.size() > 1) {
            const QString &text = chapters[rest.first()].text;
            QStringList same;
            QList<qsizetype> other;
            for (qsizetype i : rest) {
                (chapters[i].text == text ? same.append(chapters[i].name) : other.append(i));
            }
            if (same.size() > 1) {
                // Sorting makes the naturally first name the original, and every later name maps
                // to it in copyOf.
                sortNatural(same);
                for (qsizetype k = 1; k < same.size(); ++k) {
                    copyOf.insert(same[k], same.first());
                }
                // The number shown is that of the group's first file in reading order, which need
                // not be the naturally first name.
                const auto &num = chapters[rest.first()].number;
                report.findings.append({FindingKind::DoubledText, num ? numberText(*num) : QString(), same,
                                        QStringLiteral("%1个文件内容相同：%2").arg(same.size()).arg(quotedList(same)),
                                        addressesOf(same)});
            }
            rest = other;
        }
    }

    // Sequence: numbers per volume, gaps between neighbours, numbers held by several files.
    QMap<ChapterNumber, QStringList> byNumber;
    // QMap keeps its keys sorted by ChapterNumber's ordering, so the loop below meets each
    // volume's numbers in ascending order.
    for (const Chapter &c : chapters) {
        if (c.number) {
            byNumber[*c.number].append(c.name);
        }
    }
    // prev points at a key inside byNumber, which stays valid because the map is not changed
    // during the loop.
    const ChapterNumber *prev = nullptr;
    QString prevFile;
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        const ChapterNumber &n = it.key();
        // Gaps are looked for only within one volume. If 4 is followed by 8, the missing 5-7 are
        // reported between the last file of 4 and the first file of 8.
        if (prev && prev->volume == n.volume && n.number > prev->number + 1) {
            AuditFinding f{FindingKind::Gap, numberRangeText(n.volume, prev->number + 1, n.number - 1), {},
                           QStringLiteral("缺少第%1章（在“%2”与“%3”之间）")
                               .arg(numberRangeText(0, prev->number + 1, n.number - 1), prevFile, it.value().first()),
                           {}};
            report.findings.append(f);
        }
        // A file that is a copy of another under the same number is reported once, as the copy.
        QStringList distinct;
        for (const QString &f : it.value()) {
            // A file is left out when its original is filed under this same number; copyOf.value
            // gives an empty string for a file that is no copy. If 12.txt and 12 (1).txt hold
            // equal text, only 12.txt remains, so no DoubledNumber finding is made. A copy whose
            // original has another number still counts.
            if (!it.value().contains(copyOf.value(f))) {
                distinct.append(f);
            }
        }
        if (distinct.size() > 1) {
            report.findings.append({FindingKind::DoubledNumber, numberText(n), distinct,
                                    QStringLiteral("章节号出现%1次：%2").arg(distinct.size()).arg(quotedList(distinct)),
                                    addressesOf(distinct)});
        }
        prev = &it.key();
        prevFile = it.value().last();
    }

    // Short chapters against the median length; placeholders are reported as what they are.
    for (const Chapter &c : chapters) {
        const QString num = c.number ? numberText(*c.number) : QString();
        // A placeholder is reported only as a placeholder, never also as short. With a median of
        // 1000, 299 characters is short and 300 is not; a median of 0 reports nothing as short.
        if (c.placeholder) {
            report.findings.append({FindingKind::Placeholder, num, {c.name},
                                    QStringLiteral("疑似占位或错误页（含“%1”）").arg(c.marker), addressesOf({c.name})});
        } else if (double(c.length) < kShortShare * double(median)) {
            report.findings.append({FindingKind::Short, num, {c.name},
                                    QStringLiteral("只有%1字，不到中位数%2字的30%").arg(c.length).arg(median),
                                    addressesOf({c.name})});
        }
    }

    // Entries marked done whose page never reached a file.
    if (!record.isEmpty()) {
        // Without a record there is nothing to compare against, so no NotCollected finding is
        // made. seen keeps an address that is checked twice from being reported twice.
        QSet<QString> seen;
        for (const QString &a : input.checkedAddresses) {
            if (!recordedSources.contains(a) && !seen.contains(a)) {
                seen.insert(a);
                report.findings.append({FindingKind::NotCollected, QString(), {},
                                        QStringLiteral("网址已勾选，但采集记录中没有对应文件：%1").arg(a), {a}});
            }
        }
    }
    return report;
}

} // namespace quillmoss::book
