#pragma once

namespace quillmoss::engine {
class CollectionDriver;
}

namespace quillmoss::modes {

// Registers the modes that read pages without the browser or render tables: professional
// articles over HTTP and page-by-page tables.
void installDirectModes(engine::CollectionDriver &driver);

} // namespace quillmoss::modes
