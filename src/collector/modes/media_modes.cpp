#include "collector/modes/media_modes.h"

#include "collector/engine/collection_driver.h"

namespace quillmoss::modes {

void installMediaModes(engine::CollectionDriver &driver)
{
    Q_UNUSED(driver);
}

} // namespace quillmoss::modes
