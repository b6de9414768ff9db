#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What a page's styles say about whether a reader sees an element, read without a browser:
// inline style declarations and the simple rules of the page's <style> blocks, cascaded.
namespace common::extract {

// A colour as 0xRRGGBB; kNoColour when not set, kUnknownColour when set to something we
// cannot compare (an image, a gradient, a variable).
inline constexpr int kNoColour = -1;
inline constexpr int kUnknownColour = -2;

// What a set of declarations says about the properties that hide an element or its text.
// Each property keeps the value of the declaration that wins the cascade, so that a later or
// more specific rule can show again what another hid.
struct StyleEffect {
    enum : qint8 { Unset = -1, No = 0, Yes = 1 };
    qint8 displayNone = Unset;
    qint8 invisible = Unset;   // visibility hidden or collapse
    qint8 transparent = Unset; // opacity 0
    qint8 positioned = Unset;  // position absolute or fixed
    qint8 leftFar = Unset;     // left far off the page
    qint8 topFar = Unset;
    qint8 indentFar = Unset;   // text-indent far off the page
    qint8 clipped = Unset;     // clip or clip-path to nothing
    qint8 overflowHidden = Unset;
    qint8 zeroBox = Unset;     // width or height of a pixel or less
    int fontPx = -1;           // the font size in whole pixels when set, else -1
    int colour = kNoColour;
    int background = kNoColour;

    bool hidden() const;
    bool any() const;
    // Declarations of other override ours where they set something.
    void mergeFrom(const StyleEffect &other);
};

// The effect of one declaration block ("display:none; color:#fff"). important, when given,
// receives the declarations marked !important apart.
StyleEffect parseDeclarations(QStringView block, StyleEffect *important = nullptr);

// A colour value: #rgb, #rrggbb, rgb()/rgba() (fully transparent is kNoColour), or a few names.
int parseColour(QStringView value);

// Two colours a reader cannot tell apart.
bool sameColour(int a, int b);

// Whether a media query list holds for a desktop screen 1280 pixels wide and 800 high.
bool mediaApplies(QStringView query);

// The rules of <style> blocks whose selectors are one simple compound (tag, .class, #id, and
// their combinations), with those of @media blocks that hold for a desktop screen. Rules with
// combinators, attributes or pseudo-classes are not ours: they are left out.
class StyleRules {
public:
    void addStyleSheet(QStringView css);
    bool isEmpty() const { return m_rules.isEmpty(); }
    // The cascaded effect for an element: the matching rules by specificity, then order; then
    // its inline style; then the !important declarations in the same order.
    StyleEffect effectFor(const QString &tag, const QString &id, const QString &classes,
                          QStringView inlineStyle = {}) const;

private:
    struct Rule {
        QString tag;
        QString id;
        QStringList classes;
        int specificity = 0;
        StyleEffect effect;
        StyleEffect important;
    };
    void addRules(QStringView text);
    void addRule(QStringView selector, const StyleEffect &effect, const StyleEffect &important);
    QList<Rule> m_rules;
    QHash<QString, QList<qsizetype>> m_byClass;
    QHash<QString, QList<qsizetype>> m_byId;
    QHash<QString, QList<qsizetype>> m_byTag;
};

} // namespace common::extract
