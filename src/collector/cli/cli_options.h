#pragma once

#include "collector/core/collection_settings.h"
#include "collector/engine/collection_mode.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command line of quillmoss: which command, with which options. Parsing only; the
// commands themselves are in collector_cli.
namespace quillmoss::cli {

// Exit codes shared by every command.
enum ExitCode { ExitDone = 0, ExitSomeFailed = 1, ExitBadArguments = 2, ExitTaskHeld = 3 };

struct Command {
    enum class Kind { Help, Tasks, Run, Update, Check, Book };
    Kind kind = Kind::Help;
    QString helpText;  // Help: what to print
    QString task;      // Run, Update
    QStringList books; // Check: the tasks to check, none for all
    bool all = false;  // Update: every book with news, one after another
    QString tasksDir;  // where the task file is; "" for the program folder
    engine::CollectionMode mode = engine::CollectionMode::OnePageArticles;
    bool junk = false;
    bool reflow = false;
    bool merge = false;
    std::optional<engine::NamingRule> naming;
    QString out;       // save folder; "" for the task's own
    bool epub = false;
    // Book: the table of contents' address, the book's name ("" for the one the page shows)
    // and the merged text beside the EPUB.
    QString address;
    QString bookName;
    bool txt = false;
    int stallSeconds = 120; // a run that makes no progress this long ends as failed
};

struct ParseResult {
    std::optional<Command> command;
    QString error; // one line, when command is empty
};

// args as QCoreApplication::arguments() gives them (program name first). None after the
// program name is not a command line: the window opens instead.
ParseResult parseCommandLine(const QStringList &args);

// The mode names of --mode, in the order of the collection mode menu.
QStringList modeNames();
std::optional<engine::CollectionMode> modeFromName(const QString &name);
QString modeName(engine::CollectionMode mode);

QString generalHelp();
QString tasksHelp();
QString runHelp();
QString updateHelp();
QString checkHelp();
QString bookHelp();

} // namespace quillmoss::cli
