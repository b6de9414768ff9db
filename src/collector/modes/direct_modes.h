#pragma once

namespace common {
class HttpClient;
}

namespace quillmoss::engine {
class CollectionDriver;
}

namespace quillmoss::modes {

// Registers the modes that read pages without the browser or render tables: professional
// articles over HTTP and page-by-page tables. http is the program's HTTP client; without one
// the professional mode makes its own.
void installDirectModes(engine::CollectionDriver &driver, common::HttpClient *http = nullptr);

} // namespace quillmoss::modes
