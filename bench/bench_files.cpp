// Batch file commands run the way the window runs them, one file per turn of the event loop:
// reflow of 1,000 files of 20 KB, merge of 1,000 files, split of a 20 MB novel into 2,000
// chapters. Prints seconds per run; the goal is under 2 s each.
#include "collector/files/batch_job.h"
#include "collector/files/file_commands.h"
#include "common/text/ansi_file.h"
#include "common/prompter.h"
#include "common/text/text_tools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillmoss::files;

namespace {

class YesPrompter final : public common::Prompter {
public:
    void info(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, bool, Icon) override { return Answer::Yes; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return std::nullopt; }
};

const QString kWords = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳，。！？“”");

// A chapter of about the given GBK size: paragraphs of 40 to 200 characters, mixed indents.
QString makeChapter(QRandomGenerator &rng, const QString &title, qsizetype gbkBytes)
{
    QString s = title + QStringLiteral("\r\n\r\n");
    qsizetype bytes = s.size() * 2;
    while (bytes < gbkBytes) {
        const int indent = int(rng.bounded(3));
        s += indent == 0 ? QString() : indent == 1 ? QStringLiteral("\u3000\u3000") : QStringLiteral("    ");
        const int len = 40 + int(rng.bounded(160));
        for (int i = 0; i < len; ++i) {
            s += kWords[rng.bounded(int(kWords.size()))];
        }
        s += rng.bounded(4) == 0 ? QStringLiteral("  \r\n\r\n") : QStringLiteral("\r\n");
        bytes += 2 * (len + 4);
    }
    return s;
}

QString chineseNumeral(int n)
{
    static const QString d = QStringLiteral("零一二三四五六七八九");
    QString s;
    if (n >= 100) {
        s += d[n / 100];
        s += u'百';
        n %= 100;
        if (n > 0 && n < 10) {
            s += u'零';
        }
    }
    if (n >= 10) {
        s += d[n / 10];
        s += u'十';
        n %= 10;
    }
    if (n > 0) {
        s += d[n];
    }
    return s;
}

double runJob(BatchJob *job)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QObject::connect(job, &BatchJob::finished, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    const double s = double(t.nsecsElapsed()) / 1e9;
    delete job;
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QRandomGenerator rng(7);
    YesPrompter prompter;

    QTemporaryDir dir;
    for (int i = 0; i < 1000; ++i) {
        common::writeAnsiFile(dir.filePath(QStringLiteral("%1.txt").arg(i, 4, 10, QLatin1Char('0'))),
                              makeChapter(rng, QStringLiteral("第%1章").arg(i + 1), 20 * 1000));
    }
    DirFileList list(dir.path());
    std::printf("files: %lld of about 20 KB\n", (long long)list.fileNames().size());

    const double reflow = runJob(reflowAll(list, prompter, common::ReflowOptions(), nullptr));
    std::printf("reflow all, 1000 files:   %.3f s\n", reflow);

    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("合并文件.txt"));
    const double merge = runJob(mergeAll(list, prompter, target, nullptr));
    std::printf("merge all, 1000 files:    %.3f s (%.1f MB)\n", merge, double(QFileInfo(target).size()) / 1e6);

    // A novel of 2,000 chapters with Chinese-numeral headings, about 20 MB in GBK.
    QString novel = QStringLiteral("序言\r\n\r\n");
    for (int i = 1; i <= 2000; ++i) {
        // 第N回 with N up to 百-based numerals; beyond 999 the numbers repeat with an offset
        // that keeps them unique through the class's five characters.
        novel += makeChapter(rng, QStringLiteral("第%1回").arg(chineseNumeral(i % 1000 == 0 ? 1000 % 999 : i % 1000)) +
                                      QStringLiteral("　第%1部").arg(i / 1000 + 1),
                             10 * 1000);
    }
    std::printf("novel: %.1f MB GBK\n", double(common::toAnsi(novel).size()) / 1e6);
    QTemporaryDir split;
    QElapsedTimer t;
    t.start();
    BatchJob *job = splitByKeyword(novel, QStringLiteral("第一回"), split.path(), prompter, nullptr);
    const double plan = double(t.nsecsElapsed()) / 1e9;
    const int chapters = job->count();
    const double write = runJob(job);
    std::printf("split, %d chapters:     %.3f s (matching %.3f s)\n", chapters, plan + write, plan);
    return 0;
}
