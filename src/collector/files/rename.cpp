/*
 * Computes a new name for every listed file and renames the files one per BatchJob step.
 * renameCommand maps a menu index to a RenameOp and asks the Prompter for its parameters.
 * renamedNames builds the whole new list, and renameFiles pairs old and new names by index. When
 * the job finishes, its callback refreshes the list. The numeral operations swap, per name, the
 * largest number up to a given bound between its digit and Daxie numeral forms.
 */
#include "collector/files/rename.h"

#include "collector/files/numerals.h"
#include "common/prompter.h"
#include "common/text/text_tools.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace quillmoss::files {

namespace {

bool isNumeralChar(QChar c) { return QStringView(u"零一二三四五六七八九十百千万亿").contains(c); }

// For each name, the largest k <= largest whose Chinese numeral occurs in it becomes digits.
QStringList numeralsToDigits(const QStringList &names, int largest)
{
    // The bound is capped at kLargestNumeral. longest caps the substring lengths tried below; 二十八,
    // for instance, needs three.
    largest = qMin(largest, kLargestNumeral);
    QHash<QString, int> numerals;
    qsizetype longest = 0;
    for (int k = 1; k <= largest; ++k) {
        const QString d = Daxie(QString::number(k));
        numerals.insert(d, k);
        longest = qMax(longest, d.size());
    }
    QStringList out;
    for (const QString &name : names) {
        int best = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            // Only runs of numeral characters are tried, each prefix from i being looked up. With
            // a bound of at least 28, "第二十八章" finds 二, 二十, 二十八, 十 and 十八, so best is 28.
            for (qsizetype len = 1; len <= longest && i + len <= name.size() && isNumeralChar(name[i + len - 1]); ++len) {
                const auto it = numerals.constFind(name.mid(i, len));
                if (it != numerals.constEnd()) {
                    best = qMax(best, it.value());
                }
            }
        }
        QString n = name;
        if (best > 0) {
            // Only the best numeral is replaced, in every occurrence; smaller ones in the name
            // stay.
            n.replace(Daxie(QString::number(best)), QString::number(best));
        }
        out.append(n);
    }
    return out;
}

// For each name, the largest k <= largest whose digits occur in it (as text) becomes a numeral.
QStringList digitsToNumerals(const QStringList &names, int largest)
{
    QStringList out;
    for (const QString &name : names) {
        qint64 best = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            // From each 1-9 digit the number grows digit by digit while within largest. With
            // largest 30, "a123" tries 1, 12, 2, 23 and 3, so best is 23 and the name becomes
            // "a1二十三".
            if (name[i] < u'1' || name[i] > u'9') {
                continue; // the digits of a number never start with 0
            }
            qint64 v = 0;
            for (qsizetype j = i; j < name.size() && name[j] >= u'0' && name[j] <= u'9'; ++j) {
                v = v * 10 + (name[j].unicode() - u'0');
                if (v > largest) {
                    break;
                }
                best = qMax(best, v);
            }
        }
        QString n = name;
        if (best > 0) {
            const QString numeral = Daxie(QString::number(best));
            if (!numeral.isEmpty()) {
                n.replace(QString::number(best), numeral);
            }
        }
        out.append(n);
    }
    return out;
}

} // namespace

QStringList renamedNames(RenameOp op, const QStringList &names, const RenameParams &params)
{
    QStringList out;
    switch (op) {
    case RenameOp::Number: {
        // The width is the digit count of the file count, so 12 files become 00.txt to 11.txt; old
        // extensions are dropped.
        const int d = int(QString::number(names.size()).size());
        for (int i = 0; i < names.size(); ++i) {
            out.append(QStringLiteral("%1.txt").arg(i, d, 10, QLatin1Char('0')));
        }
        return out;
    }
    case RenameOp::Replace:
        for (QString n : names) {
            // An empty A leaves names unchanged. Matching ignores case, so A=TXT also rewrites
            // ".txt".
            if (!params.a.isEmpty()) {
                n.replace(params.a, params.b, Qt::CaseInsensitive);
            }
            out.append(n);
        }
        return out;
    case RenameOp::NumeralsToDigits:
        return numeralsToDigits(names, params.largest);
    case RenameOp::DigitsToNumerals:
        return digitsToNumerals(names, params.largest);
    case RenameOp::Lower:
        for (const QString &n : names) {
            out.append(n.toLower());
        }
        return out;
    case RenameOp::Upper:
        for (const QString &n : names) {
            out.append(n.toUpper());
        }
        return out;
    case RenameOp::HalfWidth:
        for (const QString &n : names) {
            out.append(qj2bj(n));
        }
        return out;
    }
    return names;
}

BatchJob *renameFiles(const QString &folder, const QStringList &oldNames, const QStringList &newNames, QObject *parent)
{
    const QString dir = withSlash(folder);
    return new BatchJob(int(qMin(oldNames.size(), newNames.size())), [dir, oldNames, newNames](int i) {
        const QString &from = oldNames[i];
        const QString &to = newNames[i];
        // The step reports false when the name is unchanged, invalid or already taken. If two
        // files map to one name, the second stays put.
        if (from == to || !isValidFileName(to) || QFileInfo::exists(dir + to)) {
            return false;
        }
        return QFile::rename(dir + from, dir + to);
    }, parent);
}

BatchJob *renameCommand(int index, FileListSource &list, common::Prompter &prompter, QObject *parent)
{
    if (index < 0 || index > 6) {
        return nullptr;
    }
    const QStringList names = list.fileNames();
    const QString count = QString::number(names.size());
    const auto op = RenameOp(index);
    RenameParams params;
    if (op == RenameOp::Replace) {
        const auto answer = prompter.input(
            QStringLiteral("    当前文件列表中共包含") + count +
                QStringLiteral(" 个文件，注意字符A或B为文件扩展名时将替换扩展名，如为字符A为空格，B没有则可删除文件名中的空格，"
                               "即如A=格式，请不要输入非法格式，以免出错"),
            QStringLiteral("批量改名"), QStringLiteral("A=B"));
        // A cancelled or blank answer, or one with no "=", aborts. The answer splits at the first
        // "=", so "A=" gives an empty B, and A is deleted from the names.
        if (!answer || common::trimSpaces(*answer).isEmpty() || !answer->contains(QLatin1Char('='))) {
            return nullptr;
        }
        const qsizetype eq = answer->indexOf(QLatin1Char('='));
        params.a = answer->left(eq);
        params.b = answer->mid(eq + 1);
    } else if (op == RenameOp::NumeralsToDigits || op == RenameOp::DigitsToNumerals) {
        const QString prompt =
            op == RenameOp::NumeralsToDigits
                ? QStringLiteral("    当前文件列表中共包含") + count +
                      QStringLiteral(" 个文件，请输入当前目录文件名中出现的最大中文数字，如出现在文件名中的最大中文数字为二十八，就输入28")
                : QStringLiteral("    当前文件列表中共包含") + count +
                      QStringLiteral(" 个文件，请输入当前目录文件名中出现的最大数字，如出现在文件名中的最大中文数字为28，就输入28");
        // For 29 files the box proposes 28.
        const auto answer = prompter.input(prompt, QStringLiteral("批量改名"), QString::number(names.size() - 1));
        if (!answer) {
            return nullptr;
        }
        bool ok = false;
        const int m = answer->trimmed().toInt(&ok);
        if (!ok || m < 0) {
            return nullptr;
        }
        params.largest = m;
    }
    auto *job = renameFiles(list.folder(), names, renamedNames(op, names, params), parent);
    // The callback keeps raw pointers, so list and prompter must outlive the job.
    FileListSource *l = &list;
    common::Prompter *p = &prompter;
    job->setFinish([l, p, op](int) {
        l->refresh();
        if (op == RenameOp::Lower || op == RenameOp::Upper || op == RenameOp::HalfWidth) {
            p->info(QStringLiteral("  批量改名结束!   "), QStringLiteral("提示"));
        }
    });
    return job;
}

} // namespace quillmoss::files
