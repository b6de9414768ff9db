#pragma once

#include "collector/engine/collection_mode.h"

#include <QString>

namespace quillmoss::engine {

// Window-level job state; one instance for the life of the window.
struct CollectionJob {
    bool running = false;
    CollectionMode mode = CollectionMode::TocLinks; // the mode started last
    qint32 pageCount = 0;
    qint32 itemCount = 0;
    QString nextPageUrl;
    bool nextPageFound = false;
    // Pages that failed to load after their last try, and pages whose text was not found.
    qint32 failedCount = 0;
    qint32 notFoundCount = 0;
    // The job stopped at a verification page; the execute button goes on with the same page.
    bool challengePending = false;
    // No one is at the browser (a command-line run): a verification page ends the job without
    // asking anyone to pass it.
    bool unattended = false;
    // This contents grab detects the book's chapter list whatever the filter and the option say.
    bool detectChapterList = false;
    // While set, a file named by the page title takes this title instead of the shown page's:
    // a chapter read over several pages is named by its first page.
    QString fileTitle;
};

} // namespace quillmoss::engine
