#pragma once

namespace quillmoss::engine {
class CollectionDriver;
}

namespace quillmoss::modes {

// Registers the table-of-contents link grabbing, image collection and file download modes.
void installMediaModes(engine::CollectionDriver &driver);

} // namespace quillmoss::modes
