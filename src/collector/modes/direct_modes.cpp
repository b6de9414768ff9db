#include "collector/modes/direct_modes.h"

#include "collector/engine/collection_driver.h"

namespace quillmoss::modes {

void installDirectModes(engine::CollectionDriver &driver)
{
    Q_UNUSED(driver);
}

} // namespace quillmoss::modes
