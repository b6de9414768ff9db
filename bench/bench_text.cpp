// The editor with a 20 MB novel (GBK bytes): opening the file into the editor widget, replace-all
// of a common character and simplified-to-traditional conversion of the whole text, each
// through the same code the menus and the find window run. Goal: under 1 s each.
#include "collector/shell/panes/editor_pane.h"
#include "collector/text/chinese_convert.h"
#include "collector/text/find_replace.h"
#include "common/text/ansi_file.h"
#include "common/prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace quillmoss;

namespace {

// Answers No to every question, so no question asked during the replace or conversion leads to a
// yes.
class SilentPrompter final : public common::Prompter {
public:
    void info(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, bool, Icon) override { return Answer::No; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return std::nullopt; }
};

// Common words of simplified Chinese, so that the conversion meets real phrases.
QString makeNovel(qsizetype gbkBytes)
{
    // 头发 and 乾隆 are here so the check after conversion can see both a phrase that must change and
    // one that must stay as written.
    static const QStringList words = {
        QStringLiteral("的"),   QStringLiteral("他们"), QStringLiteral("说话"), QStringLiteral("头发"), QStringLiteral("发展"),
        QStringLiteral("这里"), QStringLiteral("时间"), QStringLiteral("国家"), QStringLiteral("学习"), QStringLiteral("里面"),
        QStringLiteral("东西"), QStringLiteral("后来"), QStringLiteral("乾隆"), QStringLiteral("历史"), QStringLiteral("门口"),
        QStringLiteral("风云"), QStringLiteral("听见"), QStringLiteral("为了"), QStringLiteral("车马"), QStringLiteral("长剑"),
        QStringLiteral("，"),   QStringLiteral("。"),   QStringLiteral("“"),   QStringLiteral("”"),   QStringLiteral("了")};
    // The fixed seed produces the same novel on every run.
    QRandomGenerator rng(7);
    QString s;
    // GBK stores these Chinese characters in two bytes each, so chars·2 estimates the file size:
    // 20 MiB gives about 10.5 million characters. CRLF and the digits take one byte each, so the
    // real file comes out slightly smaller.
    s.reserve(gbkBytes / 2 + 1024);
    qsizetype chars = 0;
    int chapter = 1;
    while (chars * 2 < gbkBytes) {
        const QString title = QStringLiteral("第%1章 风起云涌\r\n\r\n").arg(chapter++);
        s += title;
        chars += title.size();
        // A chapter ends after 40 paragraphs, or earlier once the size target is reached.
        for (int p = 0; p < 40 && chars * 2 < gbkBytes; ++p) {
            s += QStringLiteral("\u3000\u3000");
            // bounded(90) returns 0 to 89, so a paragraph holds 30 to 119 words.
            const int n = 30 + int(rng.bounded(90));
            for (int i = 0; i < n; ++i) {
                s += words[rng.bounded(int(words.size()))];
            }
            s += QStringLiteral("\r\n");
            chars = s.size();
        }
    }
    return s;
}

// CPU time of this process, which a crowded machine inflates less than the wall clock.
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// medianSeconds sets this; each caller reads it right after the call, before the next call
// overwrites it.
double g_lastCpu = 0;

// The median wall time of several runs; g_lastCpu gets the median CPU time.
template <typename Setup, typename Fn> double medianSeconds(int runs, Setup &&setup, Fn &&fn)
{
    std::vector<double> t;
    std::vector<double> c;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        const double c0 = cpuSeconds();
        timer.start();
        fn();
        t.push_back(double(timer.nsecsElapsed()) / 1e9);
        c.push_back(cpuSeconds() - c0);
    }
    std::sort(t.begin(), t.end());
    std::sort(c.begin(), c.end());
    g_lastCpu = c[c.size() / 2];
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // An existing QT_QPA_PLATFORM is kept; offscreen is used only when none is set. Either way it
    // is set before QApplication.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("novel.txt"));
    const QString novel = makeNovel(20 * 1024 * 1024);
    if (!common::writeAnsiFile(path, novel)) {
        std::fprintf(stderr, "cannot write the novel\n");
        return 1;
    }
    // This is the size of the file actually written, not the chars·2 estimate.
    const double mb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    std::printf("novel: %.1f MB GBK, %lld characters, %lld lines\n", mb, qlonglong(novel.size()),
                qlonglong(novel.count(QStringLiteral("\r\n"))));

    shell::EditorPane editor;
    editor.resize(900, 600);
    editor.show();
    SilentPrompter prompter;
    // The conversion tables load once per run of the program; count that apart.
    QElapsedTimer load;
    load.start();
    (void)text::convertChinese(QStringLiteral("发"), text::ChineseScript::Traditional);
    const double tableLoad = double(load.nsecsElapsed()) / 1e9;

    const double open = medianSeconds(
        3, [&] { editor.setText(QString()); QApplication::processEvents(); },
        [&] {
            editor.setText(common::readAnsiFile(path).value_or(QString()));
            QApplication::processEvents(); // the first screen is laid out and painted
        });
    const double openCpu = g_lastCpu;

    text::FindReplace fr(editor, prompter);
    fr.options.findText = QStringLiteral("的");
    fr.options.replaceText = QStringLiteral("地");
    // replaceAll changes the text, so setup restores the novel before every run; otherwise later
    // runs would find no 的 to replace.
    const double replaceAll = medianSeconds(
        3, [&] { editor.setText(novel); QApplication::processEvents(); },
        [&] {
            fr.replaceAll();
            QApplication::processEvents();
        });
    const double replaceCpu = g_lastCpu;

    const double convert = medianSeconds(
        3, [&] { editor.setText(novel); QApplication::processEvents(); },
        [&] {
            const QString before = editor.text();
            const std::optional<QString> out = text::convertChinese(before, text::ChineseScript::Traditional);
            if (out) {
                // The editor is replaced only when the conversion returns a result; with none, the
                // text stays as it was.
                text::replaceWholeText(editor, *out, &before);
            }
            QApplication::processEvents();
        });
    const double convertCpu = g_lastCpu;
    QString pureOut;
    // The conversion alone, on the novel string with no editor involved, for comparison with the
    // full path above.
    const double pure = medianSeconds(
        3, [] {}, [&] { pureOut = text::convertChinese(novel, text::ChineseScript::Traditional).value_or(QString()); });
    QString crlf;
    const double readText = medianSeconds(3, [] {}, [&] { crlf = editor.text(); });
    // The check reads the editor after the last conversion run: 头发 must have become 頭髮, and 乾隆
    // must still be there as written.
    const bool converted = editor.text().contains(QStringLiteral("頭髮")) && editor.text().contains(QStringLiteral("乾隆"));

    std::printf("                               wall      cpu\n");
    std::printf("open into the editor:          %.3f s   %.3f s\n", open, openCpu);
    std::printf("replace all 的 -> 地:           %.3f s   %.3f s\n", replaceAll, replaceCpu);
    std::printf("simplified to traditional:     %.3f s   %.3f s (tables loaded once in %.3f s)%s\n", convert,
                convertCpu, tableLoad, converted ? "" : "  [conversion result wrong]");
    std::printf("  of which the conversion alone: %.3f s; reading the editor text: %.3f s\n", pure, readText);
    // The exit code is 0 whatever the timings, unlike bench_tasks, which fails when it misses its
    // goal.
    return 0;
}
