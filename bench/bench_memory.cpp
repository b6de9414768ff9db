// Peak memory of main-text extraction without a browser on two large pages: a 21 MB page
// shaped like a real one (link lists with classes, paragraphs, scripts, styles, comments,
// inline drawings) and a 20 MB page of tiny spans. Each page is extracted in a child process
// (this program again), as `tendril extract --no-browser` does it: the file read at its size,
// the page model, the engine. Peak RSS over the base (the same on a 1 KB page) is set
// against the page's bytes; goal: at most 4 times. QM_BENCH_KEEP=DIR keeps the pages.
#include "common/extract/html_model.h"
#include "common/extract/main_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

const QByteArray kPara = QByteArrayLiteral("山中有雪，雪落无声，少年推门而出，望见远处灯火如豆。他想起母亲的话，便又回身取了一件旧袍。");

QByteArray realisticPage(qsizetype bytes)
{
    QByteArray out = "<html><head><meta charset=utf-8><title>real</title><style>.ad{display:none} .c p{margin:0}"
                     "</style><script>var x=1;</script></head><body>";
    for (int i = 0; out.size() < bytes; ++i) {
        out += "<div class=\"nav\" id=\"n" + QByteArray::number(i) + "\"><ul>";
        for (int j = 0; j < 10; ++j) {
            const QByteArray n = QByteArray::number(j);
            out += "<li class=\"item\"><a href=\"/book/" + QByteArray::number(i) + "/" + n + ".html\" title=\"第" + n
                + "章\">第" + n + "章 标题</a></li>";
        }
        out += "</ul></div><!-- block " + QByteArray::number(i)
            + " --><script type=\"text/javascript\">window.dataLayer=window.dataLayer||[];function g(){dataLayer.push("
              "arguments)};g(\"js\",new Date());</script><div class=\"c\" data-id=\""
            + QByteArray::number(i) + "\" style=\"font-size:16px\">";
        for (int p = 0; p < 8; ++p) {
            out += "<p>" + kPara + "</p>";
        }
        out += "</div><div class=\"ad\">广告</div><svg width=\"10\" height=\"10\"><path d=\"M0 0L10 10Z\"/></svg>";
    }
    return out + "</body></html>";
}

QByteArray spansPage(qsizetype bytes)
{
    QByteArray out = "<html><head><meta charset=utf-8><title>spans</title></head><body><div id=content>";
    for (int n = 0; out.size() < bytes; ++n) {
        out += "<span>字" + QByteArray::number(n % 10) + "</span>";
        if (n % 150 == 149) {
            out += "<br>\n";
        }
    }
    return out + "</div></body></html>";
}

// The process's own high-water mark: getrusage would also count what the parent held when it
// started the child, since its maximum survives the exec.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// The child: extract one file and print its peak RSS in KB and the text's length.
int child(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return 1;
    }
    QElapsedTimer t;
    t.start();
    QByteArray bytes(f.size(), Qt::Uninitialized);
    bytes.truncate(qMax<qint64>(0, f.read(bytes.data(), bytes.size())));
    common::extract::PageModel model = common::extract::modelFromHtml(bytes, QUrl::fromLocalFile(path).toString());
    bytes = QByteArray();
    const qsizetype nodes = model.nodes.size();
    const common::extract::MainText text = common::extract::extractMainText(model);
    std::printf("%ld %lld %lld %lld\n", peakKb(), qlonglong(text.text.size()), qlonglong(nodes),
                qlonglong(t.elapsed()));
    return 0;
}

struct Result {
    long peakKb = 0;
    qlonglong chars = 0;
    qlonglong nodes = 0;
    qlonglong ms = 0;
};

Result runChild(const QString &self, const QString &path)
{
    QProcess p;
    p.start(self, {QStringLiteral("--child"), path});
    p.waitForFinished(300000);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() < 4) {
        return {};
    }
    return {f[0].toLong(), f[1].toLongLong(), f[2].toLongLong(), f[3].toLongLong()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        return child(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir tmp;
    const QString keep = qEnvironmentVariable("QM_BENCH_KEEP");
    const QString dir = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(dir);
    const struct {
        const char *name;
        QByteArray bytes;
    } pages[] = {
        {"base", "<html><body><p>" + kPara + "</p></body></html>"},
        {"realistic", realisticPage(21'000'000)},
        {"spans", spansPage(20'000'000)},
    };
    const QString self = QCoreApplication::applicationFilePath();
    long baseKb = 0;
    for (const auto &page : pages) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(page.name) + QStringLiteral(".html");
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(page.bytes) != page.bytes.size()) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        out.close();
        const Result r = runChild(self, path);
        if (r.peakKb == 0) {
            std::printf("%s: the child failed\n", page.name);
            return 1;
        }
        if (baseKb == 0) {
            baseKb = r.peakKb;
            std::printf("base: peak RSS %.1f MB\n", baseKb / 1024.0);
            continue;
        }
        const double over = (r.peakKb - baseKb) * 1024.0;
        std::printf("%-9s %5.1f MB page, %lld nodes: peak %.1f MB over base = %.2f x the page (goal <= 4), %lld ms,"
                    " text %lld chars\n",
                    page.name, page.bytes.size() / 1e6, r.nodes, over / 1e6, over / double(page.bytes.size()), r.ms,
                    r.chars);
    }
    return 0;
}
