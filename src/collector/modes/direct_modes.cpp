#include "collector/modes/direct_modes.h"

#include "collector/engine/collection_driver.h"
#include "collector/modes/professional.h"

namespace quillmoss::modes {

void installDirectModes(engine::CollectionDriver &driver, common::HttpClient *http)
{
    driver.setModeRunner(engine::CollectionMode::ProfessionalArticles, std::make_unique<ProfessionalRunner>(http));
}

} // namespace quillmoss::modes
