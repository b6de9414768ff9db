#pragma once

#include "common/text/text_tools.h"

#include <QString>

#include <array>

namespace quillmoss::engine {

enum class NamingRule { ByUrl = 0, ByTitle = 1, ByBodyText = 2, BySerial = 3 };

// The inputs a job reads live from the main window: handlers read them afresh at every page,
// so an edit during a job counts from the next page on. Texts are used exactly as typed.
class CollectionSettings {
public:
    // Text3 indexes 0..5, then the address box Combo1.
    enum class Text { LinkFilter = 0, TextStart, TextEnd, NameStart, NameEnd, NextPageName, StartAddress };
    // AutoToc: "无过滤关键字时自动识别章节目录", the table-of-contents mode with an empty filter
    // detects the chapter list instead of taking every link.
    enum class Flag { RemoveJunk, MergeAfterCollect, WaitFullLoad, AutoClosePopups, ClearListOnTocGrab, AutoMainText, AutoToc };

    virtual ~CollectionSettings() = default;
    virtual QString text(Text field) const = 0;
    virtual void setText(Text field, const QString &value) = 0;
    virtual bool flag(Flag f) const = 0;
    virtual NamingRule namingRule() const = 0;
    // The reflow options; reflowAfterCollect inside them is the "段落重排" check box.
    virtual common::ReflowOptions reflowOptions() const = 0;

    QString linkFilter() const { return text(Text::LinkFilter); }
    QString textStartMarker() const { return text(Text::TextStart); }
    QString textEndMarker() const { return text(Text::TextEnd); }
    QString nameStartMarker() const { return text(Text::NameStart); }
    QString nameEndMarker() const { return text(Text::NameEnd); }
    QString nextPageName() const { return text(Text::NextPageName); }
    QString startAddress() const { return text(Text::StartAddress); }
    void setStartAddress(const QString &v) { setText(Text::StartAddress, v); }
    bool removeJunk() const { return flag(Flag::RemoveJunk); }
    bool reflowAfterCollect() const { return reflowOptions().reflowAfterCollect; }
    bool mergeAfterCollect() const { return flag(Flag::MergeAfterCollect); }
    bool waitFullLoad() const { return flag(Flag::WaitFullLoad); }
    bool autoClosePopups() const { return flag(Flag::AutoClosePopups); }
    bool clearListOnTocGrab() const { return flag(Flag::ClearListOnTocGrab); }
    // Both text markers empty and "无标记时自动识别正文" on: the main-text engine cuts the
    // article instead of taking the whole body.
    bool autoMainTextCut() const
    {
        return flag(Flag::AutoMainText) && textStartMarker().isEmpty() && textEndMarker().isEmpty();
    }
};

// Settings held in memory: the test double, and the defaults of a fresh start.
class MemorySettings final : public CollectionSettings {
public:
    QString text(Text field) const override { return m_texts[size_t(field)]; }
    void setText(Text field, const QString &value) override { m_texts[size_t(field)] = value; }
    bool flag(Flag f) const override { return m_flags[size_t(f)]; }
    void setFlag(Flag f, bool on) { m_flags[size_t(f)] = on; }
    NamingRule namingRule() const override { return m_rule; }
    void setNamingRule(NamingRule r) { m_rule = r; }
    common::ReflowOptions reflowOptions() const override { return m_reflow; }
    void setReflowOptions(const common::ReflowOptions &o) { m_reflow = o; }

private:
    std::array<QString, 7> m_texts;
    // RemoveJunk, MergeAfterCollect, WaitFullLoad, AutoClosePopups, ClearListOnTocGrab, AutoMainText, AutoToc
    // AutoToc starts off here, as the specified grab of every link; the window remembers the
    // user's choice (on at first) and the command line turns it on.
    std::array<bool, 7> m_flags{false, false, true, false, true, true, false};
    NamingRule m_rule = NamingRule::ByTitle;
    common::ReflowOptions m_reflow;
};

} // namespace quillmoss::engine
