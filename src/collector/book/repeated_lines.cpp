/*
 * Finds lines that recur across a folder's chapter files and removes chosen ones with one level of
 * undo. scanRepeatedLines decodes each file and tallies its trimmed lines in two tables: short
 * lines for the count rule, and longer lines only when they look like site lines. It then returns
 * the candidates with ticked ones first, then by file count. removeRepeatedLines rewrites only the
 * files that lose a line, and keeps each one's previous version in the hidden undo folder before
 * the atomic write. undoLastClean renames those versions back and deletes the folder only when
 * every rename worked.
 */
#include "collector/book/repeated_lines.h"

#include "common/text/ansi_file.h"
#include "common/text/text_file.h"
#include "common/text/text_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace quillmoss::book {

namespace {

// lastFile holds the index of the last file that counted toward this line. A line repeated inside
// one file therefore raises occurrences each time but raises files once; example is the first file
// that held it.
struct Tally {
    int files = 0;
    int occurrences = 0;
    int lastFile = -1;
    QString example;
};

// Drops a trailing CR so a CR LF line compares equal to the same line ending in LF.
QStringView trimLine(QStringView line)
{
    if (line.endsWith(u'\r')) {
        line.chop(1);
    }
    return common::trimmed(line);
}

// Calls f(line) for each line of text, without its line end.
template<typename F>
void forEachLine(QStringView text, F &&f)
{
    qsizetype start = 0;
    // The test uses <= so that text ending in LF still yields a final empty piece, and empty text
    // yields one empty call: "a\n" gives "a" then "". Callers skip empty lines.
    while (start <= text.size()) {
        qsizetype nl = text.indexOf(u'\n', start);
        if (nl < 0) {
            nl = text.size();
        }
        f(text.mid(start, nl - start));
        start = nl + 1;
    }
}

// ok reports only whether the open worked, so an empty file gives ok true and no bytes.
QByteArray readAll(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

} // namespace

bool looksLikeSiteLine(QStringView line)
{
    // Chinese prose has no ASCII full stop and none of these characters; most lines end here.
    static const QString quick = QStringLiteral(".本记手首");
    if (std::none_of(line.begin(), line.end(), [](QChar c) { return quick.contains(c); })) {
        return false;
    }
    static const QStringList phrases{
        QStringLiteral("www."),     QStringLiteral("http://"),  QStringLiteral("https://"), QStringLiteral("记住本站"),
        QStringLiteral("本站地址"), QStringLiteral("手机阅读"), QStringLiteral("手机用户"), QStringLiteral("手机版"),
        QStringLiteral("最新章节请"), QStringLiteral("首发网址"), QStringLiteral("一秒记住"),
    };
    for (const QString &p : phrases) {
        if (line.contains(p, Qt::CaseInsensitive)) {
            return true;
        }
    }
    // A host name: a common top-level domain, or three dotted labels of Latin letters.
    static const QRegularExpression host(QStringLiteral(
        "[A-Za-z0-9-]\\.(com|net|org|cc|cn|la|info|me|tw|io|xyz|top|vip|biz|co|tv)\\b|"
        "[A-Za-z0-9-]+\\.[A-Za-z0-9-]+\\.[A-Za-z]{2,}"),
        QRegularExpression::CaseInsensitiveOption);
    // "xyz.com" matches the first branch (a listed domain followed by a word boundary); "m.abc.de"
    // matches the second. The second branch needs letters in the last label, so "3.14.15" does not
    // match.
    return host.match(line).hasMatch();
}

RepeatedScan scanRepeatedLines(const QString &folder, const QStringList &files)
{
    RepeatedScan scan;
    const QDir dir(folder);
    QHash<QString, Tally> tallies;
    QHash<QString, Tally> siteLines; // longer lines, offered only for their address
    int fileIndex = 0;
    for (const QString &name : files) {
        bool ok = false;
        const QByteArray bytes = readAll(dir.filePath(name), &ok);
        const auto decoded = ok ? common::decodeText(bytes) : std::nullopt;
        // A file that cannot be opened or decoded is listed as unreadable and takes no index, so
        // scan.files counts only files read.
        if (!decoded) {
            scan.unreadable.append(name);
            continue;
        }
        const int index = fileIndex++;
        forEachLine(decoded->text, [&](QStringView raw) {
            const QStringView line = trimLine(raw);
            if (line.isEmpty()) {
                return;
            }
            // Longer lines are tallied only when they look like site lines, so long prose never
            // enters either table.
            QHash<QString, Tally> &table = line.size() <= kRepeatedLineMaxChars ? tallies : siteLines;
            if (&table == &siteLines && !looksLikeSiteLine(line)) {
                return;
            }
            Tally &t = table[line.toString()];
            ++t.occurrences;
            if (t.lastFile != index) {
                t.lastFile = index;
                ++t.files;
                if (t.example.isEmpty()) {
                    t.example = name;
                }
            }
        });
    }
    scan.files = fileIndex;
    // The threshold is the larger of the two rules. With 20 files, 0.3 × 20 = 6 beats 3, so a line
    // needs 6 files; with 5 files, 1.5 loses to 3.
    const double need = std::max<double>(kRepeatedMinFiles, kRepeatedMinShare * scan.files);
    auto offer = [&](const QHash<QString, Tally> &table, bool countRule) {
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const Tally &t = it.value();
            // Lines from the long table can never be ticked. Short lines that miss the count are
            // still offered, unticked, when they look like site lines.
            const bool frequent = countRule && t.files >= need;
            if (frequent || looksLikeSiteLine(it.key())) {
                scan.candidates.append({it.key(), t.files, t.occurrences, t.example, frequent});
            }
        }
    };
    offer(tallies, true);
    offer(siteLines, false);
    // Ties in file count fall back to text order, so the list comes out the same each time for the
    // same files.
    std::sort(scan.candidates.begin(), scan.candidates.end(), [](const RepeatedLine &a, const RepeatedLine &b) {
        if (a.ticked != b.ticked) {
            return a.ticked;
        }
        if (a.files != b.files) {
            return a.files > b.files;
        }
        return a.text < b.text;
    });
    return scan;
}

// The leading dot hides the folder from plain listings on Unix-like systems.
QString cleanUndoFolder(const QString &folder) { return QDir(folder).filePath(QStringLiteral(".撤销上次清理")); }

bool canUndoClean(const QString &folder)
{
    // QDir::Hidden also counts kept chapters whose own names start with a dot.
    return !QDir(cleanUndoFolder(folder)).entryList(QDir::Files | QDir::Hidden).isEmpty();
}

CleanResult removeRepeatedLines(const QString &folder, const QStringList &files, const QSet<QString> &lines)
{
    CleanResult result;
    const QDir dir(folder);
    const QString undo = cleanUndoFolder(folder);
    // One undo: the previous clean's copies go once this clean changes its first file.
    bool undoReady = false;
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        bool ok = false;
        const QByteArray bytes = readAll(path, &ok);
        const auto decoded = ok ? common::decodeText(bytes) : std::nullopt;
        if (!decoded) {
            result.unreadable.append(name);
            continue;
        }
        // Cut the original bytes at line ends (LF is one byte in both encodings and never part
        // of another character), so every kept line is written back byte for byte.
        QByteArray out;
        int removed = 0;
        const QString &text = decoded->text;
        qsizetype byteStart = 0;
        qsizetype charStart = 0;
        // The three BOM bytes are copied as they are, and the byte walk starts after them.
        const qsizetype bomBytes = decoded->encoding == common::TextEncoding::Utf8Bom ? 3 : 0;
        if (bomBytes) {
            out.append(bytes.left(bomBytes));
            byteStart = bomBytes;
        }
        // The byte walk and the character walk advance one line at a time, each LF in bytes
        // pairing with the next LF in text. byteEnd includes the LF, so a kept line keeps its own
        // ending (LF or CR LF); charEnd leaves it out for the comparison.
        while (byteStart < bytes.size() || charStart < text.size()) {
            qsizetype nlByte = bytes.indexOf('\n', byteStart);
            qsizetype nlChar = text.indexOf(u'\n', charStart);
            const qsizetype byteEnd = nlByte < 0 ? bytes.size() : nlByte + 1;
            const qsizetype charEnd = nlChar < 0 ? text.size() : nlChar;
            const QStringView line = trimLine(QStringView(text).mid(charStart, charEnd - charStart));
            // An empty trimmed line never matches, so blank lines always stay.
            if (!line.isEmpty() && lines.contains(line.toString())) {
                ++removed;
            } else {
                out.append(bytes.constData() + byteStart, byteEnd - byteStart);
            }
            byteStart = byteEnd;
            charStart = charEnd + 1;
            if (nlByte < 0) {
                break;
            }
        }
        // A file that loses no line is not rewritten and gets no kept copy. If no file changes,
        // the earlier undo is left as it was.
        if (removed == 0) {
            continue;
        }
        if (!undoReady) {
            QDir(undo).removeRecursively();
            // If the folder cannot be made, the loop stops, and files after this one appear in no
            // result list.
            undoReady = QDir().mkpath(undo);
            if (!undoReady) {
                result.failed.append(name);
                break; // without a place for the previous versions nothing is changed
            }
        }
        // The previous version stays as a second name of the same file (no copy); the atomic
        // write then gives the chapter its new content under a fresh inode.
        const QString keep = QDir(undo).filePath(name);
        // Clears an old entry of the same name so that link() does not fail because the name is
        // taken.
        QFile::remove(keep);
        // Falls back to a byte copy wherever the hard link cannot be made.
        const bool kept = ::link(QFile::encodeName(path).constData(), QFile::encodeName(keep).constData()) == 0 ||
                          QFile::copy(path, keep);
        // On failure the kept copy goes too, so an undo never touches a chapter that this clean
        // left as it was.
        if (!kept || !common::writeFileAtomic(path, out, common::WriteMode::Batch)) {
            QFile::remove(keep);
            result.failed.append(name);
            continue;
        }
        result.changed.append(name);
        result.linesRemoved += removed;
    }
    return result;
}

UndoResult undoLastClean(const QString &folder)
{
    UndoResult result;
    const QString undo = cleanUndoFolder(folder);
    const QDir undoDir(undo);
    const QDir dir(folder);
    // rename replaces the chapter in one step and moves the kept bytes unchanged, emptying the
    // undo folder name by name.
    for (const QString &name : undoDir.entryList(QDir::Files | QDir::Hidden)) {
        const QString target = dir.filePath(name);
        if (std::rename(QFile::encodeName(undoDir.filePath(name)).constData(), QFile::encodeName(target).constData()) ==
            0) {
            result.restored.append(name);
        } else {
            result.failed.append(name);
        }
    }
    // When a rename fails, the folder stays so that file can still be put back; the names that
    // worked have already left it.
    if (result.failed.isEmpty()) {
        QDir(undo).removeRecursively();
    }
    return result;
}

} // namespace quillmoss::book
