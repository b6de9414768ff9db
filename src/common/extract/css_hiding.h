#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What a page's styles say about whether a reader sees an element, read without a browser:
// inline style declarations and the simple rules of the page's <style> blocks.
namespace common::extract {

// A colour as 0xRRGGBB; kNoColour when not set, kUnknownColour when set to something we
// cannot compare (an image, a gradient, a variable).
inline constexpr int kNoColour = -1;
inline constexpr int kUnknownColour = -2;

struct StyleEffect {
    bool hidden = false;
    int fontPx = -1; // the font size in whole pixels when set, else -1
    int colour = kNoColour;
    int background = kNoColour;

    // Declarations of other override ours where they set something.
    void mergeFrom(const StyleEffect &other);
};

// The effect of one declaration block ("display:none; color:#fff").
StyleEffect parseDeclarations(QStringView block);

// A colour value: #rgb, #rrggbb, rgb()/rgba() (fully transparent is kNoColour), or a few names.
int parseColour(QStringView value);

// Two colours a reader cannot tell apart.
bool sameColour(int a, int b);

// The rules of <style> blocks whose selectors are one simple compound (tag, .class, #id).
class StyleRules {
public:
    void addStyleSheet(QStringView css);
    bool isEmpty() const { return m_rules.isEmpty(); }
    // The combined effect of the rules that match an element, in sheet order.
    StyleEffect effectFor(const QString &tag, const QString &id, const QString &classes) const;

private:
    struct Rule {
        QString tag;
        QString id;
        QStringList classes;
        StyleEffect effect;
    };
    void addRule(QStringView selector, const StyleEffect &effect);
    QList<Rule> m_rules;
    QHash<QString, QList<qsizetype>> m_byClass;
    QHash<QString, QList<qsizetype>> m_byId;
    QHash<QString, QList<qsizetype>> m_byTag;
};

} // namespace common::extract
