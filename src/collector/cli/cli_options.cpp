/*
 * Turns the program's arguments into a Command, a help text or an error message. parseCommandLine
 * takes the command word from the second argument, registers the shared options and then that
 * command's own options on a QCommandLineParser, and parses the rest. It then validates the
 * options per command: book goes through parseBook, and every task command that carries options
 * ends in withTimeout. The mode and naming tables map option words to engine enums; they serve
 * both parsing and listing the names. The help functions build each command's usage text, with the
 * tasks-dir line and proxy help shared.
 */
#include "collector/cli/cli_options.h"

#include "collector/book/whole_book.h"
#include "common/net/proxy_settings.h"

#include <QCommandLineParser>

#include <array>

namespace quillmoss::cli {

using engine::CollectionMode;
using engine::NamingRule;

namespace {

// Each mode appears once, so modeName and modeFromName are inverse. modeNames, and with it the
// error messages, lists the modes in this order.
const std::array<std::pair<const char *, CollectionMode>, 8> kModes{{
    {"toc", CollectionMode::TocLinks},
    {"one-page", CollectionMode::OnePageArticles},
    {"multi-page", CollectionMode::MultiPageArticles},
    {"professional", CollectionMode::ProfessionalArticles},
    {"page-by-page", CollectionMode::PageByPageArticles},
    {"tables", CollectionMode::PageByPageTables},
    {"images", CollectionMode::BatchImages},
    {"files", CollectionMode::FileDownload},
}};

// Words accepted by --name for run and update.
const std::array<std::pair<const char *, NamingRule>, 4> kNamings{{
    {"title", NamingRule::ByTitle},
    {"url", NamingRule::ByUrl},
    {"text", NamingRule::ByBodyText},
    {"number", NamingRule::BySerial},
}};

// Appended to the help of every command that reads tasks.
const QString kTasksDirHelp = QStringLiteral("  --tasks-dir DIR   任务文件 sbject.ini 所在的文件夹（默认：程序文件夹）\n");

// A result with no command carries only the error message.
ParseResult failure(const QString &error) { return {std::nullopt, error}; }

// A help result is a Command of kind Help, with the text to print and no error.
ParseResult help(const QString &text)
{
    Command c;
    c.kind = Command::Kind::Help;
    c.helpText = text;
    return {c, {}};
}

// The options every task command shares, then the command's own.
// The command with its --timeout, when given: a whole number of seconds above 0.
ParseResult withTimeout(Command c, const QCommandLineParser &p)
{
    // For example, "30" gives 30 seconds. "abc" fails the conversion, and "0" or "-5" fail the
    // above-zero rule; both give the same error.
    if (p.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        c.stallSeconds = p.value(QStringLiteral("timeout")).toInt(&ok);
        if (!ok || c.stallSeconds <= 0) {
            return failure(QStringLiteral("--timeout 需要一个正整数（秒）"));
        }
    }
    return {c, {}};
}

void addCommon(QCommandLineParser &p)
{
    // Makes "-help" read as the long option "help" and not as the short letters -h -e -l -p.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    p.addOption(QCommandLineOption(QStringLiteral("tasks-dir"), QString(), QStringLiteral("DIR")));
}

ParseResult parseBook(Command c, const QCommandLineParser &p, const QStringList &positional)
{
    // Exactly one positional argument, the contents address. None asks for the address; two or
    // more name the first extra one.
    if (positional.size() != 1) {
        return failure(positional.isEmpty() ? QStringLiteral("book 需要目录页的网址")
                                            : QStringLiteral("多余的参数：%1").arg(positional.at(1)));
    }
    // An empty result from tocAddress means the argument is not a web address.
    c.address = book::tocAddress(positional.first());
    if (c.address.isEmpty()) {
        return failure(QStringLiteral("不是网页的网址：%1").arg(positional.first()));
    }
    c.bookName = p.value(QStringLiteral("name")).trimmed();
    // An absent --name leaves bookName empty for the run to fill. A given but blank name such as "
    // " is rejected.
    if (p.isSet(QStringLiteral("name")) && c.bookName.isEmpty()) {
        return failure(QStringLiteral("--name 需要一个书名"));
    }
    c.out = p.value(QStringLiteral("out"));
    c.junk = p.isSet(QStringLiteral("junk"));
    c.reflow = p.isSet(QStringLiteral("reflow"));
    c.txt = p.isSet(QStringLiteral("txt"));
    // The EPUB is what a whole book is for, unless only the text was asked for.
    c.epub = p.isSet(QStringLiteral("epub")) || !c.txt;
    return withTimeout(std::move(c), p);
}

} // namespace

QStringList modeNames()
{
    QStringList out;
    for (const auto &[name, mode] : kModes) {
        out.append(QLatin1String(name));
    }
    return out;
}

// Exact, case-sensitive match on the option word.
std::optional<CollectionMode> modeFromName(const QString &name)
{
    for (const auto &[n, mode] : kModes) {
        if (name == QLatin1String(n)) {
            return mode;
        }
    }
    return std::nullopt;
}

// Empty for a mode that is not in the table.
QString modeName(CollectionMode mode)
{
    for (const auto &[n, m] : kModes) {
        if (m == mode) {
            return QLatin1String(n);
        }
    }
    return {};
}

QString generalHelp()
{
    return QStringLiteral("用法：quillmoss [命令] [选项]\n"
                          "不带参数时打开程序窗口；带命令时不开窗口，在终端里运行。\n\n"
                          "命令：\n"
                          "  tasks    列出保存的任务（名称、网址数、已采集数、起始网址）\n"
                          "  run      用指定的采集模式运行一个任务\n"
                          "  update   从任务的目录页抓取新章节并只采集新章节（--all：书架上所有有更新的书）\n"
                          "  check    检查书架上的书有没有新章节（只读目录，不采集）\n"
                          "  book     从目录页网址采集整本书：识别章节目录，逐章采集正文，去除各章重复广告行，生成 EPUB\n\n"
                          "每个命令都有 --help。\n"
                          "退出码：0 全部完成，1 有条目失败，2 参数错误或任务不存在，3 任务正被另一次运行使用，"
                          "130 被 Ctrl-C 或 SIGTERM 中断。\n\n"
                          "每个命令都可用的选项：\n") +
           common::proxyOptionHelp();
}

QString tasksHelp()
{
    return QStringLiteral("用法：quillmoss tasks [--tasks-dir DIR]\n"
                          "每个任务一行，以制表符分隔：任务名称、网址数、已采集数、起始网址。\n\n") +
           kTasksDirHelp;
}

QString runHelp()
{
    return QStringLiteral("用法：quillmoss run 任务名称 --mode 模式 [选项]\n"
                          "用任务的网址列表和标记，以与窗口相同的采集模式采集，结束后把打勾状态写回任务。\n\n"
                          "  --mode MODE       toc|one-page|multi-page|professional|page-by-page|tables|images|files\n"
                          "  --junk            去除网页中隐藏的干扰字符\n"
                          "  --reflow          采集后段落重排\n"
                          "  --merge           逐页采集时合并为一个文件\n"
                          "  --name RULE       文件命名：title|url|text|number（默认 title）\n"
                          "  --out DIR         保存文件夹（默认：任务保存的文件夹，没有时为默认保存文件夹，同窗口）\n"
                          "  --timeout SEC     这么多秒没有进展就结束并算作失败（默认 120）\n") +
           kTasksDirHelp +
           QStringLiteral("\n进度显示在标准错误上。Ctrl-C 或 SIGTERM 在当前条目完成后结束，保存打勾状态，退出码 130。\n");
}

QString checkHelp()
{
    return QStringLiteral("用法：quillmoss check [任务名称…] [--tasks-dir DIR]\n"
                          "读取每本书（任务）的目录，数出新章节，不采集任何章节。不给任务名称时检查全部任务。\n"
                          "每本书一行，以制表符分隔：书名、已采集、目录中的章节数、新章节数、说明\n"
                          "（从目录消失的章节数、要重新采集的占位章节数、失败原因）。\n\n") +
           kTasksDirHelp +
           QStringLiteral("\n退出码：0 全部读到目录，1 有目录读取失败，2 参数错误或任务不存在。\n"
                          "正被另一次命令行运行使用的书标为“使用中”并跳过。\n");
}

QString bookHelp()
{
    return QStringLiteral("用法：quillmoss book 网址 [--out DIR] [--epub] [--txt] [--name 书名] [选项]\n"
                          "读取目录页（分页的目录逐页读取），自动识别章节目录，保存为以书名命名的任务\n"
                          "（以后可用 quillmoss update 书名 继续），用无头浏览器自动识别正文逐章采集，\n"
                          "去除各章重复的广告行，检查章节，最后生成电子书。\n"
                          "同名任务已存在时接着它采集：它的网址列表和打勾状态保留，新章节插到各自的位置；\n"
                          "起始网址不同的同名任务是另一本书，不会合并（用 --name 另取书名）。\n\n"
                          "  --out DIR         输出文件夹：各章存到 DIR/书名/，电子书为 DIR/书名.epub、DIR/书名.txt\n"
                          "                    （默认：默认保存文件夹，即文档中的 quillmoss 文件夹，同窗口）\n"
                          "  --epub            生成 EPUB 电子书（既没有 --epub 也没有 --txt 时默认生成）\n"
                          "  --txt             生成合并的 TXT 文件\n"
                          "  --name 书名       书名和任务名称（默认：目录页上的书名）\n"
                          "  --junk, --reflow, --timeout SEC   同 run\n") +
           kTasksDirHelp +
           QStringLiteral("\n退出码：0 全部完成，1 有章节失败或没有找到章节目录，2 参数错误，3 任务正被另一次运行使用，"
                          "130 被中断。\n");
}

QString updateHelp()
{
    return QStringLiteral("用法：quillmoss update 任务名称 [--mode one-page|multi-page|professional] [--epub] [选项]\n"
                          "      quillmoss update --all [--epub] [选项]\n"
                          "按任务的过滤关键字和下一页链接名称从起始网址重新抓取目录（不清空网址列表），\n"
                          "然后只采集新出现的、未打勾的章节，并保存任务。\n\n"
                          "  --mode MODE       one-page|multi-page|professional（默认 one-page）\n"
                          "  --all             检查书架上的全部书，依次更新有新章节的书（同一网站的书之间照样停顿）\n"
                          "  --epub            采集后用保存文件夹中的各章重新生成 EPUB 电子书\n"
                          "  --junk, --reflow, --name RULE, --out DIR, --timeout SEC   同 run\n") +
           kTasksDirHelp +
           QStringLiteral("\n退出码：0 全部完成，1 有章节失败，2 参数错误或任务不存在，3 任务正被另一次运行使用，"
                          "130 被中断。\n"
                          "\n例如每晚 3 点更新一部连载（crontab -e）：\n"
                          "  0 3 * * * quillmoss update 我的小说 >> $HOME/quillmoss-update.log 2>&1\n");
}

ParseResult parseCommandLine(const QStringList &args)
{
    // args holds the program name at index 0, so fewer than two entries means no command word.
    if (args.size() < 2) {
        return failure(QStringLiteral("缺少命令"));
    }
    const QString name = args.at(1);
    // Help is recognised here only as the command word itself; after a command it is that
    // command's --help.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        return help(generalHelp());
    }
    QCommandLineParser p;
    addCommon(p);
    Command c;
    if (name == QLatin1String("tasks")) {
        c.kind = Command::Kind::Tasks;
    } else if (name == QLatin1String("check")) {
        c.kind = Command::Kind::Check;
    } else if (name == QLatin1String("run") || name == QLatin1String("update")) {
        c.kind = name == QLatin1String("run") ? Command::Kind::Run : Command::Kind::Update;
        // run and update share one option set. Because "all" is registered for run as well, `run
        // --all` gets the specific message below and not the parser's unknown-option error.
        for (const char *flag : {"junk", "reflow", "merge", "epub", "all"}) {
            p.addOption(QCommandLineOption(QLatin1String(flag)));
        }
        for (const char *valued : {"mode", "name", "out", "timeout"}) {
            p.addOption(QCommandLineOption(QLatin1String(valued), QString(), QStringLiteral("VALUE")));
        }
    } else if (name == QLatin1String("book")) {
        c.kind = Command::Kind::Book;
        // book registers no --mode, --merge or --all, so giving one of them fails in the parser.
        for (const char *flag : {"junk", "reflow", "epub", "txt"}) {
            p.addOption(QCommandLineOption(QLatin1String(flag)));
        }
        for (const char *valued : {"name", "out", "timeout"}) {
            p.addOption(QCommandLineOption(QLatin1String(valued), QString(), QStringLiteral("VALUE")));
        }
    } else {
        return failure(QStringLiteral("未知命令“%1”，可用命令：tasks、run、update、check、book（quillmoss --help 查看说明）").arg(name));
    }

    // QCommandLineParser takes the first element as the program name, so the program name is put
    // back in front once the command word has been dropped.
    QStringList rest = args.mid(2);
    rest.prepend(args.at(0));
    if (!p.parse(rest)) {
        return failure(p.errorText());
    }
    const QString commandHelp = c.kind == Command::Kind::Tasks   ? tasksHelp()
                                : c.kind == Command::Kind::Run   ? runHelp()
                                : c.kind == Command::Kind::Check ? checkHelp()
                                : c.kind == Command::Kind::Book  ? bookHelp()
                                                                 : updateHelp();
    // Checked before any positional rule, so `run --help` works without a task name.
    if (p.isSet(QStringLiteral("help"))) {
        return help(commandHelp);
    }
    c.tasksDir = p.value(QStringLiteral("tasks-dir"));
    const QStringList positional = p.positionalArguments();
    if (c.kind == Command::Kind::Tasks) {
        if (!positional.isEmpty()) {
            return failure(QStringLiteral("tasks 不带参数：%1").arg(positional.first()));
        }
        return {c, {}};
    }
    if (c.kind == Command::Kind::Check) {
        // check takes any number of book names. An empty list is passed on as it is and stands for
        // all tasks.
        c.books = positional;
        return {c, {}};
    }

    if (c.kind == Command::Kind::Book) {
        return parseBook(c, p, positional);
    }

    // --all only counts for update. For run it is rejected on the next line.
    c.all = c.kind == Command::Kind::Update && p.isSet(QStringLiteral("all"));
    if (c.kind == Command::Kind::Run && p.isSet(QStringLiteral("all"))) {
        return failure(QStringLiteral("--all 只用于 update"));
    }
    if (c.all && p.isSet(QStringLiteral("out"))) {
        return failure(QStringLiteral("update --all 把每本书存到各自任务的文件夹，不用 --out"));
    }
    if (c.all && !positional.isEmpty()) {
        return failure(QStringLiteral("update --all 不带任务名称：%1").arg(positional.first()));
    }
    // Without --all, exactly one task name is required. For example, `update a b` reports "b" as
    // extra.
    if (!c.all && positional.size() != 1) {
        return failure(positional.isEmpty() ? QStringLiteral("%1 需要一个任务名称").arg(name)
                                            : QStringLiteral("多余的参数：%1").arg(positional.at(1)));
    }
    // Under --all no name was given, and value(0) yields an empty task.
    c.task = positional.value(0);
    c.junk = p.isSet(QStringLiteral("junk"));
    c.reflow = p.isSet(QStringLiteral("reflow"));
    c.merge = p.isSet(QStringLiteral("merge"));
    c.epub = p.isSet(QStringLiteral("epub"));
    c.out = p.value(QStringLiteral("out"));

    if (p.isSet(QStringLiteral("mode"))) {
        const QString m = p.value(QStringLiteral("mode"));
        const std::optional<CollectionMode> mode = modeFromName(m);
        // run accepts every table mode, while update accepts only the three article modes. For
        // example, `update --mode toc` finds the mode but is refused, and an unknown word is
        // refused by both commands.
        const bool allowed = mode && (c.kind == Command::Kind::Run || *mode == CollectionMode::OnePageArticles ||
                                      *mode == CollectionMode::MultiPageArticles ||
                                      *mode == CollectionMode::ProfessionalArticles);
        if (!allowed) {
            return failure(c.kind == Command::Kind::Run
                               ? QStringLiteral("未知模式“%1”，可用：%2").arg(m, modeNames().join(u'|'))
                               : QStringLiteral("update 的模式只能是 one-page|multi-page|professional：%1").arg(m));
        }
        c.mode = *mode;
    } else if (c.kind == Command::Kind::Run) {
        return failure(QStringLiteral("run 需要 --mode %1").arg(modeNames().join(u'|')));
    }
    // Checked after the mode, so a bad or missing mode is reported first.
    if (c.kind == Command::Kind::Run && c.epub) {
        return failure(QStringLiteral("--epub 只用于 update"));
    }

    if (p.isSet(QStringLiteral("name"))) {
        const QString n = p.value(QStringLiteral("name"));
        // Sets the rule on the matching word. No match leaves naming unset, which the next check
        // turns into an error.
        for (const auto &[key, rule] : kNamings) {
            if (n == QLatin1String(key)) {
                c.naming = rule;
            }
        }
        if (!c.naming) {
            return failure(QStringLiteral("未知命名方式“%1”，可用：title|url|text|number").arg(n));
        }
    }
    // The timeout is validated last, after every other option has been accepted.
    return withTimeout(std::move(c), p);
}

} // namespace quillmoss::cli
