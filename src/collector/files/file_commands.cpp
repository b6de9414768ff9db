/*
 * Carries out the file-list commands: delete, rename, reflow, merge, split, statistics and choice
 * of file types. The quick commands act at once and refresh the list. Reflow, merge and split
 * instead return a BatchJob that has not started, or null when the user declines or there is
 * nothing to do. Each step captures the folder, names or text by value. State shared by the step
 * and the finishing function (output file, byte count, chunk plan) is held through shared
 * pointers, so the job keeps working after the call returns.
 */
#include "collector/files/file_commands.h"

#include "collector/core/ports.h"
#include "collector/files/numerals.h"
#include "common/prompter.h"
#include "common/text/ansi_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>
#include <memory>

namespace quillmoss::files {

namespace {

// Text read through the ANSI code page is written back only when that reading lost nothing:
// a file in another encoding (or a binary file) would otherwise be garbled on the way back.
std::optional<QString> readAnsiLossless(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder decoder("GB18030");
    QString text = decoder.decode(bytes);
    // A read failure or any GB18030 decoding error gives nullopt, so the reflow step counts that
    // file as failed and leaves it unchanged.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // Existing files are compared by canonical path, which resolves links and "..". Otherwise the
    // cleaned absolute paths are compared as text, so a target not yet created still matches its
    // own spelling.
    if (fa.exists() && fb.exists()) {
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    }
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

bool isHalfDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isFullDigit(QChar c) { return c >= u'０' && c <= u'９'; }
// The Chinese numerals here include ten and hundred as well as zero to nine.
bool isChineseDigit(QChar c) { return QStringView(u"零一二三四五六七八九十百").contains(c); }

} // namespace

bool deleteSelectedFile(FileListSource &list)
{
    const QString name = list.selectedName();
    // No selection does nothing and reports false.
    if (name.isEmpty()) {
        return false;
    }
    // The trash keeps the file recoverable; where there is no trash the file stays.
    const bool moved = QFile::moveToTrash(list.folder() + name);
    list.refresh();
    return moved;
}

bool renameSelectedFile(FileListSource &list, common::Prompter &prompter)
{
    const QString name = list.selectedName();
    if (name.isEmpty()) {
        return false;
    }
    const QString oldPath = list.folder() + name;
    const auto answer = prompter.input(
        QStringLiteral("  请输入新文件名,注意文件命名规则,可以包含文件路径如C:\\My Documents\\name.txt,"
                       "如果你输入的地址不是当前路径,则移动当前文件到目标路径"),
        QStringLiteral("文件改名"), oldPath);
    if (!answer || answer->isEmpty()) {
        return false;
    }
    // A bare name or relative path means the current folder.
    const QString newPath = QDir(list.folder()).absoluteFilePath(*answer);
    bool ok = false;
    // The rename is refused without trying for the same path, an invalid file name, or a target
    // that already exists; ok then stays false.
    if (!samePath(oldPath, newPath) && isValidFileName(QFileInfo(newPath).fileName()) && !QFileInfo::exists(newPath)) {
        // QFile::rename never replaces an existing file.
        ok = QFile::rename(oldPath, newPath);
    }
    list.refresh();
    return ok;
}

BatchJob *reflowAll(FileListSource &list, common::Prompter &prompter, const common::ReflowOptions &options,
                    QObject *parent)
{
    if (!prompter.confirm(QStringLiteral("    你真的要重新整理当前目录中所有文本文件吗？    ") + QStringLiteral("\r\n") +
                              QStringLiteral("结果将是不可恢复的，请确认!    "),
                          QStringLiteral("提示"))) {
        return nullptr;
    }
    const QString folder = list.folder();
    // The names are taken now; files added to the folder later are not part of the job.
    const QStringList names = list.fileNames();
    return new BatchJob(int(names.size()), [folder, names, options](int i) {
        const QString path = folder + names[i];
        const auto text = readAnsiLossless(path);
        if (!text) {
            return false;
        }
        // The result ends in CR LF and is written back over the file it came from.
        const QString out = common::ReflowText(*text, options, common::kCollectorMarker) + QStringLiteral("\r\n");
        return common::writeAnsiFile(path, out, common::WriteMode::Batch);
    }, parent);
}

QString defaultMergeTarget() { return withSlash(QDir::homePath()) + QStringLiteral("合并文件.txt"); }

QString mergeProgressText(int index, int count)
{
    if (count <= 0) {
        return QString();
    }
    // Rounded to whole percent: index 1 of 3 gives 0.33 and the text " - 合并进度 33%". The 15
    // significant digits hide the binary rounding of 0.33 × 100.
    const double fraction = std::round(double(index) / double(count) * 100.0) / 100.0;
    return QStringLiteral(" - 合并进度 ") + QString::number(fraction * 100.0, 'g', 15) + QStringLiteral("%");
}

BatchJob *mergeAll(FileListSource &list, common::Prompter &prompter, const QString &target, QObject *parent)
{
    const QString folder = list.folder();
    QStringList names;
    for (const QString &n : list.fileNames()) {
        // The target is left out even when it lies in the folder, so the merge never reads its own
        // output.
        if (!samePath(folder + n, target)) {
            names.append(n);
        }
    }
    // Fewer than two other files means nothing to merge, and the user is not asked.
    if (names.size() < 2) {
        return nullptr;
    }
    const QString shownTarget = QDir::toNativeSeparators(target);
    const auto answer = prompter.ask(QStringLiteral("确定要将当前目录中所有文本文件合并为  ") + shownTarget +
                                         QStringLiteral("  文件吗？"),
                                     QStringLiteral("quillmoss"));
    if (answer != common::Prompter::Answer::Yes) {
        return nullptr;
    }
    // The target is written beside itself and replaces the old one only when complete.
    auto out = std::make_shared<QSaveFile>(target);
    // A target that cannot be opened ends the command before any job exists.
    if (!out->open(QIODevice::WriteOnly)) {
        return nullptr;
    }
    auto written = std::make_shared<qint64>(0);
    auto *job = new BatchJob(int(names.size()), [folder, names, out, written](int i) {
        QFile in(folder + names[i]);
        if (!in.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray bytes = in.readAll();
        // Raw bytes are appended unchanged, with no separator between files; a short write counts
        // that file as failed.
        if (out->write(bytes) != bytes.size()) {
            return false;
        }
        *written += bytes.size();
        return true;
    }, parent);
    common::Prompter *p = &prompter;
    // This also runs after cancel, so the files merged so far are committed, and a failed commit
    // shows no message. Only the prompter's address is kept, so the prompter must outlive the job.
    job->setFinish([out, written, shownTarget, p](int merged) {
        if (!out->commit()) {
            return;
        }
        p->info(QStringLiteral(" 文件合并完成! 共有 ") + QString::number(merged) + QStringLiteral(" 个文件参加了合并   ") +
                    QStringLiteral("\r\n") + QStringLiteral(" 合并后文件 ") + shownTarget + QStringLiteral(" 大小为 ") +
                    QString::number(*written) + QStringLiteral(" 字节   "),
                QStringLiteral("提示"));
    });
    return job;
}

bool isValidSplitKeyword(const QString &keyword)
{
    // Exactly three characters, with a half-width, full-width or Chinese digit in the middle.
    if (keyword.size() != 3) {
        return false;
    }
    const QChar k2 = keyword[1];
    return isHalfDigit(k2) || isFullDigit(k2) || isChineseDigit(k2);
}

QString splitKeywordProposal(const engine::EditorBuffer &editor)
{
    const QString sel = editor.selectedText();
    // A selection of exactly three characters is offered as the keyword; otherwise the default one
    // is.
    return sel.size() == 3 ? sel : QStringLiteral("第1章");
}

QList<SplitChunk> planSplit(QStringView text, const QString &keyword)
{
    QList<SplitChunk> chunks;
    if (keyword.size() != 3) {
        return chunks;
    }
    enum class Kind { Half, Full, Chinese };
    const QChar k2 = keyword[1];
    // Any middle character that is not a half- or full-width digit is treated as Chinese;
    // planSplit does not check it further.
    const Kind kind = isHalfDigit(k2) ? Kind::Half : isFullDigit(k2) ? Kind::Full : Kind::Chinese;
    const QString digitClass = kind == Kind::Half   ? QStringLiteral("[0123456789]{1,3}")
                               : kind == Kind::Full ? QStringLiteral("[０１２３４５６７８９]{1,3}")
                                                    : QStringLiteral("[零一二三四五六七八九十百]{1,5}");
    // The keyword's own characters are matched literally, whatever they are.
    const QString pattern = QStringLiteral("(?:%1)+(%2)(?:%3)+")
                                .arg(QRegularExpression::escape(keyword.left(1)), digitClass,
                                     QRegularExpression::escape(keyword.mid(2, 1)));
    // Example: "第1章" becomes one or more "第", one to three half-width digits, then one or more
    // "章". It matches "第12章" and captures "12", with letter case ignored.
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString number = m.captured(1);
        std::optional<int> value;
        if (kind == Kind::Chinese) {
            // An unreadable Chinese number leaves the chunk without a file name.
            value = getnumValue(number);
        } else {
            for (QChar &c : number) {
                if (isFullDigit(c)) {
                    // Full-width digits are mapped to ASCII so that toInt can read them.
                    c = QChar(u'0' + (c.unicode() - u'０'));
                }
            }
            value = number.toInt();
        }
        SplitChunk chunk;
        chunk.start = m.capturedStart(0);
        if (value) {
            // Zero-padded to three digits, so 12 becomes "012.txt"; two headings with the same
            // number get the same name.
            chunk.fileName = QStringLiteral("%1.txt").arg(*value, 3, 10, QLatin1Char('0'));
        }
        if (!chunks.isEmpty()) {
            // Each chunk runs to the start of the next heading and the last one to the end of the
            // text; text before the first heading belongs to no chunk.
            chunks.last().length = chunk.start - chunks.last().start;
        }
        chunks.append(chunk);
    }
    if (!chunks.isEmpty()) {
        chunks.last().length = text.size() - chunks.last().start;
    }
    return chunks;
}

BatchJob *splitByKeyword(const QString &text, const QString &keyword, const QString &folder,
                         common::Prompter &prompter, QObject *parent)
{
    auto chunks = std::make_shared<QList<SplitChunk>>(planSplit(text, keyword));
    // Finding no heading at all is reported as an invalid keyword.
    if (chunks->isEmpty()) {
        prompter.info(QStringLiteral(" 非法的关键字! "), QStringLiteral("提示"));
        return nullptr;
    }
    const QString dir = withSlash(folder);
    auto *job = new BatchJob(int(chunks->size()), [text, chunks, dir](int i) {
        const SplitChunk &c = chunks->at(i);
        // A chapter number that cannot be read is a failed step, never a wrong name.
        if (c.fileName.isEmpty()) {
            return false;
        }
        return common::writeAnsiFile(dir + c.fileName,
                                     QStringView(text).mid(c.start, c.length).toString() + QStringLiteral("\r\n"),
                                     common::WriteMode::Batch);
    }, parent);
    common::Prompter *p = &prompter;
    job->setFinish([p](int written) {
        p->info(QStringLiteral(" 文件分割并保存完毕，共分成 ") + QString::number(written) + QStringLiteral(" 个子文件!  "),
                QStringLiteral("提示"));
    });
    return job;
}

BatchJob *splitCommand(FileListSource &list, common::Prompter &prompter, const engine::EditorBuffer &editor,
                       QObject *parent)
{
    const auto answer = prompter.input(
        QStringLiteral("请输入文件分割关键字，关键字必须是3个字，中间可以是全角或半角的数字，也可以是中文数字，"
                       "比如“第1章”、“第一回”、“第１节”等，而且最好当前目录中除待分割的文件外无其它文件。"),
        QStringLiteral("输入文件分割关键字"), splitKeywordProposal(editor));
    if (!answer) {
        return nullptr;
    }
    if (!isValidSplitKeyword(*answer)) {
        prompter.info(QStringLiteral(" 关键字输入无效，请重输！"), QStringLiteral("提示"));
        return nullptr;
    }
    return splitByKeyword(editor.text(), *answer, list.folder(), prompter, parent);
}

void showStatistics(common::Prompter &prompter, int urlEntries, int urlChecked, int files)
{
    const QString crlf = QStringLiteral("\r\n");
    // The unsuccessful count is the number of entries minus the checked ones.
    prompter.info(QStringLiteral(" 你正在采集的文章数为：") + QString::number(urlEntries) + QStringLiteral(" 个        ") +
                      crlf + QStringLiteral(" 其中采集成功的数量为：") + QString::number(urlChecked) +
                      QStringLiteral(" 个") + crlf + QStringLiteral(" 没有采集成功的数量为：") +
                      QString::number(urlEntries - urlChecked) + QStringLiteral(" 个") + crlf +
                      QStringLiteral(" 当前目录中的文件数为：") + QString::number(files) + QStringLiteral(" 个"),
                  QStringLiteral("采集信息情况"));
}

void askFileTypes(FileListSource &list, common::Prompter &prompter)
{
    const auto answer =
        prompter.input(QStringLiteral("请输入文件浏览列表要显示的文件类型，多个类型用半角分号“;”隔开。"),
                       QStringLiteral("文件类型设置"), list.pattern());
    if (!answer) {
        return;
    }
    const QString t = common::trimSpaces(*answer);
    // A blank answer keeps the current pattern.
    if (!t.isEmpty()) {
        list.setPattern(t);
    }
}

} // namespace quillmoss::files
