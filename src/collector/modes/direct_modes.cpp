/*
 * Wires two collection modes into the driver: a runner for professional articles, given the HTTP
 * client, and a page handler for page-by-page tables.
 */
#include "collector/modes/direct_modes.h"

#include "collector/engine/collection_driver.h"
#include "collector/modes/professional.h"
#include "collector/modes/tables.h"

namespace quillmoss::modes {

void installDirectModes(engine::CollectionDriver &driver, common::HttpClient *http)
{
    driver.setModeRunner(engine::CollectionMode::ProfessionalArticles, std::make_unique<ProfessionalRunner>(http));
    driver.setPageHandler(engine::CollectionMode::PageByPageTables, std::make_unique<TableHandler>());
}

} // namespace quillmoss::modes
