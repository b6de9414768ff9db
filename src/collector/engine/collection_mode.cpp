/*
 * Maps each collection mode to its submenu caption, status-bar help text and panel-4 status name
 * through one static table, built on first use and indexed by the enum's value.
 */
#include "collector/engine/collection_mode.h"

#include <array>

namespace quillmoss::engine {

const ModeInfo &modeInfo(CollectionMode mode)
{
    // Rows stand in the enum's order, so row i describes mode i; a new mode needs its row at the
    // matching place and a larger kModeCount.
    static const std::array<ModeInfo, kModeCount> table = {{
        {CollectionMode::TocLinks, QStringLiteral("提取目录链接(&O)"),
         QStringLiteral("从一个或多个连续页网文目录页中抓取网文链接地址"), QStringLiteral("抓取目录链接")},
        {CollectionMode::OnePageArticles, QStringLiteral("批量单页采集(&D)"),
         QStringLiteral("对多个一文一页的地址的网文进行批量采集"), QStringLiteral("普通批量一文一页采集模式")},
        {CollectionMode::MultiPageArticles, QStringLiteral("批量多页采集(&P)"),
         QStringLiteral("对多个一文多页的地址的网文进行批量采集"), QStringLiteral("普通批量一文多页采集模式")},
        {CollectionMode::ProfessionalArticles, QStringLiteral("专业采集网文(&Z)"),
         QStringLiteral("对多个地址的网页逐个下载后再抓取其文字"), QStringLiteral("专业采集模式")},
        {CollectionMode::PageByPageArticles, QStringLiteral("逐页采集网文(&N)"),
         QStringLiteral("从文章或小说的起始页开始逐页按下一页链接进行采集"), QStringLiteral("逐页采集模式")},
        {CollectionMode::PageByPageTables, QStringLiteral("逐页采集表格(&B)"),
         QStringLiteral("从一个起始页开始对连续个网页上的表格数据进行采集"), QStringLiteral("逐页采集表格")},
        {CollectionMode::BatchImages, QStringLiteral("批量采集图片(&T)"),
         QStringLiteral("从一个或多个连续或不连续的网页上下载图片到本地"), QStringLiteral("图片采集模式")},
        {CollectionMode::FileDownload, QStringLiteral("批量下载文件(&F)"), QStringLiteral("下载网址列表文件到本地"),
         QStringLiteral("文件下载模式")},
    }};
    // A value outside 0..kModeCount-1 falls back to row 0, the contents-link mode, instead of
    // reading past the table.
    const int i = int(mode);
    return table[(i >= 0 && i < kModeCount) ? i : 0];
}

} // namespace quillmoss::engine
