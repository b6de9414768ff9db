#pragma once

#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/engine/collection_job.h"
#include "collector/engine/fetch_policy.h"
#include "collector/tasks/url_list.h"
#include "common/clock.h"
#include "common/prompter.h"
#include "common/web/web_view.h"

namespace quillmoss::engine {

// The models and ports a collection works on. The window owns them all; tests build them
// from the in-memory doubles.
struct CollectorContext {
    EditorBuffer *editor = nullptr;
    tasks::UrlList *urls = nullptr;
    CollectionSettings *settings = nullptr;
    CollectionJob *job = nullptr;
    StatusSink *status = nullptr;
    FilePanePort *files = nullptr;
    common::WebView *web = nullptr;
    common::Prompter *prompter = nullptr;
    common::Clock *clock = nullptr;
    common::RandomSource *random = nullptr;
    // Time-outs, retries and pauses; nullptr: the defaults.
    const FetchPolicy *policy = nullptr;
};

} // namespace quillmoss::engine
