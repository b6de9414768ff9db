/*
 * Registers the link, image and download handlers on the driver. All media modes share one HTTP
 * client, and the driver's own client is made only when none is passed in.
 */
#include "collector/modes/media_modes.h"

#include "collector/engine/collection_driver.h"
#include "collector/engine/link_extraction.h"
#include "collector/modes/download_mode.h"
#include "collector/modes/images.h"
#include "common/net/http_client.h"

namespace quillmoss::modes {

void installMediaModes(engine::CollectionDriver &driver, common::HttpClient *http)
{
    if (!http) {
        // The client is created with the driver as its parent, and both the image handler and the
        // download runner below are given this same client.
        http = new common::HttpClient(&driver);
    }
    driver.setPageHandler(engine::CollectionMode::TocLinks, std::make_unique<engine::Getlink>());
    driver.setPageHandler(engine::CollectionMode::BatchImages, std::make_unique<Getimg>(*http));
    driver.setModeRunner(engine::CollectionMode::FileDownload, std::make_unique<DownloadWalk>(*http));
}

} // namespace quillmoss::modes
