#include "collector/modes/media_modes.h"

#include "collector/engine/collection_driver.h"
#include "collector/engine/link_extraction.h"

namespace quillmoss::modes {

void installMediaModes(engine::CollectionDriver &driver)
{
    driver.setPageHandler(engine::CollectionMode::TocLinks, std::make_unique<engine::Getlink>());
}

} // namespace quillmoss::modes
