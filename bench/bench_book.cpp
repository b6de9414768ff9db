// Books from a large chapter folder: the chapter audit and the repeated-line scan over 5,000
// chapters of 20 KB (100 MB, GB18030), the removal of their ad line (and its undo), and an EPUB
// of 3,000 of them (60 MB) with the peak memory it adds. Goals: audit and scan under 2 s,
// removal under 5 s, EPUB under 5 s and under 150 MB above the process's base.
#include "collector/book/chapter_audit.h"
#include "collector/book/chapter_files.h"
#include "collector/book/epub_writer.h"
#include "collector/book/repeated_lines.h"
#include "common/text/ansi_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace quillmoss::book;

namespace {

const QString kWords = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳，。！？“”");
const QString kAd = QStringLiteral("天才一秒记住本站地址：www.biquge.test 最快更新！无广告！");

QString makeChapter(QRandomGenerator &rng, int n, qsizetype gbkBytes)
{
    QString s = QStringLiteral("第%1章 第%1个标题\r\n\r\n").arg(n) + kAd + QStringLiteral("\r\n");
    qsizetype bytes = s.size() * 2;
    while (bytes < gbkBytes) {
        s += QStringLiteral("\u3000\u3000");
        const int len = 40 + int(rng.bounded(160));
        for (int i = 0; i < len; ++i) {
            s += kWords[rng.bounded(int(kWords.size()))];
        }
        s += QStringLiteral("\r\n");
        bytes += 2 * (len + 3);
    }
    return s;
}

qint64 peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// Sets the peak back to the present size, so that the next reading is the peak of what follows.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write("5");
    }
}

// Wall time, and the processor time of this process alongside: the machine is shared, and the
// processor time says what the work itself costs.
struct Stopwatch {
    QElapsedTimer wall;
    double cpu0 = 0;
    static double cpuNow()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    void restart()
    {
        wall.restart();
        cpu0 = cpuNow();
    }
    double seconds() const { return double(wall.nsecsElapsed()) / 1e9; }
    QByteArray cpu() const { return QByteArray::number(cpuNow() - cpu0, 'f', 2); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    QRandomGenerator rng(18);
    constexpr int kChapters = 5000;
    qint64 total = 0;
    for (int n = 1; n <= kChapters; ++n) {
        const QString path = dir.filePath(QStringLiteral("%1.txt").arg(n, 4, 10, QLatin1Char('0')));
        if (!common::writeAnsiFile(path, makeChapter(rng, n, 20 * 1024), common::WriteMode::Batch)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        total += QFileInfo(path).size();
    }
    std::printf("folder: %d chapters, %.1f MB\n", kChapters, double(total) / 1e6);
    const QStringList files = chapterFilesIn(tmp.path());

    Stopwatch t;
    t.restart();
    const AuditReport audit = auditChapters({tmp.path(), files, {}});
    const double auditS = t.seconds();
    std::printf("audit: %.2f s (cpu %s s), %d chapters, %lld findings (goal < 2 s)\n", auditS, t.cpu().constData(),
                audit.chapters, qlonglong(audit.findings.size()));

    t.restart();
    const RepeatedScan scan = scanRepeatedLines(tmp.path(), files);
    const double scanS = t.seconds();
    std::printf("repeated-line scan: %.2f s (cpu %s s), %lld candidates (goal < 2 s; with the audit %.2f s)\n", scanS,
                t.cpu().constData(), qlonglong(scan.candidates.size()), auditS + scanS);

    t.restart();
    const CleanResult clean = removeRepeatedLines(tmp.path(), files, {kAd});
    std::printf("removal: %.2f s (cpu %s s), %lld files changed (goal < 5 s)\n", t.seconds(), t.cpu().constData(),
                qlonglong(clean.changed.size()));

    t.restart();
    const UndoResult undo = undoLastClean(tmp.path());
    std::printf("undo: %.2f s (cpu %s s), %lld files restored\n", t.seconds(), t.cpu().constData(),
                qlonglong(undo.restored.size()));

    EpubRequest req;
    qint64 epubBytes = 0;
    for (int i = 0; i < 3000; ++i) {
        req.chapterFiles.append(dir.filePath(files[i]));
        epubBytes += QFileInfo(req.chapterFiles.last()).size();
    }
    req.title = QStringLiteral("基准之书");
    req.language = QStringLiteral("zh-CN");
    req.output = dir.filePath(QStringLiteral("基准之书.epub"));
    const qint64 baseKb = peakRssKb();
    resetPeak();
    const qint64 startKb = peakRssKb();
    t.restart();
    const EpubResult book = writeEpub(req);
    const double epubS = t.seconds();
    const QByteArray epubCpu = t.cpu();
    const qint64 peakKb = peakRssKb();
    std::printf("epub: %.2f s (cpu %s s) for %d chapters, %.1f MB in, %.1f MB out (goal < 5 s)%s\n", epubS,
                epubCpu.constData(), book.chapters,
                double(epubBytes) / 1e6, double(QFileInfo(req.output).size()) / 1e6,
                book.ok ? "" : qPrintable(QStringLiteral(" FAILED: ") + book.error));
    std::printf("epub peak memory: +%.1f MB over %.1f MB before the build (goal < 150 MB)\n",
                double(peakKb - startKb) / 1024.0, double(qMax(baseKb, startKb)) / 1024.0);
    return book.ok && clean.changed.size() == kChapters && undo.restored.size() == kChapters ? 0 : 1;
}
