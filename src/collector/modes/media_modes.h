#pragma once

namespace common {
class HttpClient;
}

namespace quillmoss::engine {
class CollectionDriver;
}

namespace quillmoss::modes {

// Registers the table-of-contents link grabbing, image collection and file download modes.
// Downloads go through http, the program's one HTTP client; without one the driver gets its own.
void installMediaModes(engine::CollectionDriver &driver, common::HttpClient *http = nullptr);

} // namespace quillmoss::modes
