#pragma once

#include <QString>

namespace quillmoss::engine {

// Numbered as the items of the collection mode submenu menuzqfs.
enum class CollectionMode {
    TocLinks = 0,
    OnePageArticles = 1,
    MultiPageArticles = 2,
    ProfessionalArticles = 3,
    PageByPageArticles = 4,
    PageByPageTables = 5,
    BatchImages = 6,
    FileDownload = 7,
};

inline constexpr int kModeCount = 8;

struct ModeInfo {
    CollectionMode mode;
    QString caption;    // submenu caption, with its access key
    QString helpText;   // status-bar help while the item is highlighted
    QString statusName; // panel 4 while the mode runs
};

const ModeInfo &modeInfo(CollectionMode mode);
// Modes whose saved pages are logged in the URL list instead of checking the current entry.
inline bool logsPagesInList(CollectionMode mode) { return int(mode) > 3; }

} // namespace quillmoss::engine
