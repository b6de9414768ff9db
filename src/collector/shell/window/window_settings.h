#pragma once

#include "collector/core/collection_settings.h"

#include <QPointer>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace quillmoss::shell {

// The collection settings read live from the window's controls: a handler that asks at the
// next page sees what the user typed meanwhile.
class WindowSettings final : public engine::CollectionSettings {
public:
    struct Controls {
        QComboBox *combo1 = nullptr;
        std::array<QLineEdit *, 6> text3{};
        std::array<QRadioButton *, 4> optname{};
        std::array<QCheckBox *, 2> check1{};
        QAction *autoClosePopups = nullptr;    // menuset 6
        QAction *mergeAfterCollect = nullptr;  // menuset 11
        QAction *waitFullLoad = nullptr;       // menuset 12
        std::array<QAction *, 7> reflow{};     // menudlcp 0..6 (5 is a separator)
        QAction *clearListOnTocGrab = nullptr; // menuurl 20, from the URL menu
        QAction *autoMainText = nullptr;       // "选项 → 无标记时自动识别正文"
        QAction *autoToc = nullptr;            // "选项 → 无过滤关键字时自动识别章节目录"
    };

    explicit WindowSettings(const Controls &controls) : m_c(controls) {}
    Controls &controls() { return m_c; }

    QString text(Text field) const override;
    void setText(Text field, const QString &value) override;
    bool flag(Flag f) const override;
    engine::NamingRule namingRule() const override;
    common::ReflowOptions reflowOptions() const override;

private:
    Controls m_c;
};

} // namespace quillmoss::shell
