#pragma once

#include <QString>

namespace tendril::core {

// The options panel as the logic reads it, afresh at every use.
struct Options {
    bool blockPopups = true;      // Check1(0): the browser's silent flag at each download
    bool silentMode = false;      // Check1(1): save and go on without asking
    bool reflow = false;          // Check1(2)
    bool customCondition = false; // Check1(3): cut between two keywords
    bool standardEngine = true;   // Check1(4): the browser loads pages; else the fast engine
    // "增强识别": the main-text engine instead of the density scoring. The window's box starts
    // checked; the logic's default is the density scoring.
    bool enhanced = false;
    QString startKeyword;         // Txt_gjz(0)
    QString endKeyword;           // Txt_gjz(1)
    QString nextName = QStringLiteral("下一页"); // Txt_Next
    QString saveFolder;           // Txt_dir, ending in "/"
};

// What the extractor's logic needs of its window.
class WindowPort {
public:
    virtual ~WindowPort() = default;
    virtual Options options() const = 0;
    virtual QString text() const = 0; // Text1
    virtual void setText(const QString &text) = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setAddress(const QString &address) = 0;   // Combo1's text
    virtual void setStatusText(const QString &text) = 0;   // Lab_bt
    virtual void focusNextName() = 0;                      // Txt_Next
};

inline QString defaultCaption() { return QStringLiteral("tendril - 网页正文提取器  作者主页：https://quillmoss.example/"); }

} // namespace tendril::core
