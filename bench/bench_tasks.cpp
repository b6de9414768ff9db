// The URL list with a visible list view: importing a 30,000-line URL list file through the
// import button's command, and opening a task with 30,000 entries. Each figure includes
// reading and decoding the GBK file, filling the model, fitting the scroll extent and one
// layout pass of the view. Goal: under 1 s each.
#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/shell/panes/url_list_view.h"
#include "collector/tasks/shell_port.h"
#include "collector/tasks/task_commands.h"
#include "collector/tasks/url_commands.h"
#include "collector/tasks/url_list.h"
#include "common/prompter.h"
#include "common/text/ansi_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillmoss;

namespace {

// Unlike the Run prompter in bench_support.h, this one answers Yes, so any question asked while
// importing or opening goes ahead.
class SilentPrompter final : public common::Prompter {
public:
    void info(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, bool, Icon) override { return Answer::Yes; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return {}; }
};

// With marked set, every third line starts "1|" and the rest "0|": i = 0 gives "1|…/1000000.html",
// i = 1 gives "0|…/1000001.html". Offsetting i by 1000000 keeps every address the same length.
QByteArray urlLines(int n, bool marked)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        if (marked) {
            out += (i % 3 == 0) ? "1|" : "0|";
        }
        out += "http://www.example.com/book/12345/" + QByteArray::number(1000000 + i) + ".html\r\n";
    }
    return out;
}

// Wall time of one call of fn, in milliseconds.
template <typename Fn> double msFor(Fn &&fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // It is set before QApplication exists and overrides any platform already chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int n = 30000;
    common::writeFileAtomic(dir.filePath(QStringLiteral("list.txt")), urlLines(n, false));
    // The first field, big, is the name that openTask is given below, and big.ini holds that
    // task's marked entries.
    common::writeFileAtomic(dir.filePath(QStringLiteral("sbject.ini")),
                            "big|http://www.example.com/book/12345/|||||||\r\n");
    common::writeFileAtomic(dir.filePath(QStringLiteral("big.ini")), urlLines(n, true));

    tasks::UrlList urls;
    SilentPrompter prompter;
    engine::PlainEditorBuffer editor;
    engine::MemorySettings settings;
    engine::FixedFolder files(dir.path());
    tasks::MemoryShell shell;
    tasks::UrlCommands urlCmd(tasks::UrlPorts{&urls, &prompter, &editor, &settings, &files, nullptr, nullptr, &shell});
    tasks::TaskCommands taskCmd(
        tasks::TaskPorts{dir.path(), &urls, &prompter, &editor, &settings, &files, nullptr, &shell, &urlCmd});
    // The view is shown and events are processed once before timing, so the first layout is not
    // counted in the import figure.
    QListView list;
    shell::UrlListView view(&list, &urls, &urlCmd, nullptr);
    list.resize(300, 600);
    list.show();
    QCoreApplication::processEvents();

    const double importMs = msFor([&] {
        urlCmd.importFile(dir.filePath(QStringLiteral("list.txt")));
        QCoreApplication::processEvents();
    });
    std::printf("import a %d-line URL list file: %8.1f ms  (%d entries)\n", n, importMs, urls.count());

    // The list is emptied before opening, so the printed count holds only the task's entries.
    urls.clear();
    taskCmd.load();
    const double openMs = msFor([&] {
        taskCmd.openTask(QStringLiteral("big"));
        QCoreApplication::processEvents();
    });
    std::printf("open a task of %d entries:      %8.1f ms  (%d entries)\n", n, openMs, urls.count());

    // The same import one entry at a time, to show what the bulk path saves.
    urls.clear();
    // This is the reference path: one append per line, then a single fitExtent.
    const double oneByOneMs = msFor([&] {
        const auto text = common::readAnsiFile(dir.filePath(QStringLiteral("list.txt")));
        // Splitting on CRLF leaves an empty piece after the last line's terminator, and
        // SkipEmptyParts drops it.
        for (const QString &line : text->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            urls.append(line);
        }
        urls.fitExtent();
        QCoreApplication::processEvents();
    });
    // Both of these are measured on the 30,000 entries just appended.
    std::printf("  of which SetListExtent:      %8.1f ms\n", msFor([&] { view.SetListExtent(); }));
    std::printf("  of which a layout pass:      %8.1f ms\n", msFor([&] { list.doItemsLayout(); QCoreApplication::processEvents(); }));
    std::printf("reference, one append per line: %8.1f ms\n", oneByOneMs);
    // The exit code checks only the two goals; the reference figure does not affect it.
    return (importMs < 1000 && openMs < 1000) ? 0 : 1;
}
