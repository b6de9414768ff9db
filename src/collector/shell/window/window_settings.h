#pragma once

#include "collector/core/collection_settings.h"
#include "common/ui/pacer.h"

#include <QPointer>

#include <array>
#include <optional>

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

    explicit WindowSettings(const Controls &controls);
    Controls &controls() { return m_c; }

    // During a run the entry being collected goes into the address box after every entry;
    // while paced the box shows it at most a few times a second (text() gives the latest at
    // once). Turning it off, or flushAddress(), shows a waiting address now.
    void setPaced(bool paced);
    void flushAddress() { m_addressPacer.flush(); }
    // How many times the address box was given a new text (the test's hook).
    int addressShows() const { return m_addressShows; }

    QString text(Text field) const override;
    void setText(Text field, const QString &value) override;
    bool flag(Flag f) const override;
    engine::NamingRule namingRule() const override;
    common::ReflowOptions reflowOptions() const override;

private:
    void showAddress();

    Controls m_c;
    bool m_paced = false;
    std::optional<QString> m_address; // waiting for the box
    int m_addressShows = 0;
    common::Pacer m_addressPacer;
};

} // namespace quillmoss::shell
