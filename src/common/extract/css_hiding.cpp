/*
 * Decides from CSS whether an element is hidden, and gathers its font size, text colour and
 * background colour. addStyleSheet strips comments. addRules then walks selector and block pairs,
 * entering @media blocks that match a fixed desktop screen and all @supports and @layer blocks.
 * addRule keeps only single compound selectors and files each in one lookup bucket. effectFor
 * collects the rules that match an element, orders them by specificity and then by the order they
 * were added, and merges normal rule declarations, then inline style, then important rules, then
 * inline important ones. A later setting of a field wins. StyleEffect::hidden reads the merged
 * flags.
 */
#include "common/extract/css_hiding.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace common::extract {

namespace {

// The number a CSS length starts with and its unit; nan when there is none.
double leadingNumber(QStringView v, QStringView *unit = nullptr)
{
    qsizetype i = 0;
    while (i < v.size() && (v[i].isDigit() || v[i] == u'.' || v[i] == u'-' || v[i] == u'+')) {
        ++i;
    }
    bool ok = false;
    const double d = v.left(i).toDouble(&ok);
    if (unit) {
        *unit = v.mid(i).trimmed();
    }
    return ok ? d : std::nan("");
}

double lengthInPx(QStringView v)
{
    QStringView unit;
    const double d = leadingNumber(v, &unit);
    if (std::isnan(d)) {
        return d;
    }
    if (unit.isEmpty() || unit == u"px") {
        return d;
    }
    if (unit == u"pt") {
        return d * 4 / 3;
    }
    if (unit == u"em" || unit == u"rem") {
        return d * 16;
    }
    if (unit == u"%") {
        return d * 0.16;
    }
    return d == 0 ? 0 : std::nan("");
}

// Only these keywords are known; any other name gives kUnknownColour, which keeps "can't tell"
// apart from kNoColour.
int namedColour(QStringView v)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("white"), 0xffffff}, {QStringLiteral("black"), 0x000000}, {QStringLiteral("red"), 0xff0000},
        {QStringLiteral("green"), 0x008000}, {QStringLiteral("blue"), 0x0000ff}, {QStringLiteral("yellow"), 0xffff00},
        {QStringLiteral("gray"), 0x808080}, {QStringLiteral("grey"), 0x808080}, {QStringLiteral("silver"), 0xc0c0c0},
        {QStringLiteral("whitesmoke"), 0xf5f5f5}, {QStringLiteral("snow"), 0xfffafa}, {QStringLiteral("ivory"), 0xfffff0},
        {QStringLiteral("beige"), 0xf5f5dc}, {QStringLiteral("linen"), 0xfaf0e6}, {QStringLiteral("navy"), 0x000080},
        {QStringLiteral("maroon"), 0x800000}, {QStringLiteral("orange"), 0xffa500}, {QStringLiteral("purple"), 0x800080},
    };
    return names.value(v.toString(), kUnknownColour);
}

} // namespace

// Off-screen left or top hides only with absolute or fixed position, and overflow hidden hides
// only with a box of at most 1px. Every other flag hides on its own.
bool StyleEffect::hidden() const
{
    return displayNone == Yes || invisible == Yes || transparent == Yes || indentFar == Yes || clipped == Yes
        || (positioned == Yes && (leftFar == Yes || topFar == Yes)) || (overflowHidden == Yes && zeroBox == Yes);
}

// fontPx below 0 means unset. addRules uses this to drop blocks that set none of the properties
// read here.
bool StyleEffect::any() const
{
    return displayNone != Unset || invisible != Unset || transparent != Unset || positioned != Unset
        || leftFar != Unset || topFar != Unset || indentFar != Unset || clipped != Unset || overflowHidden != Unset
        || zeroBox != Unset || fontPx >= 0 || colour != kNoColour || background != kNoColour;
}

// Only fields that other sets are overwritten, so merging effects in cascade order leaves the last
// setting of each property. The loop goes over the tri-state fields through pointers to members.
void StyleEffect::mergeFrom(const StyleEffect &other)
{
    for (auto field : {&StyleEffect::displayNone, &StyleEffect::invisible, &StyleEffect::transparent,
                       &StyleEffect::positioned, &StyleEffect::leftFar, &StyleEffect::topFar, &StyleEffect::indentFar,
                       &StyleEffect::clipped, &StyleEffect::overflowHidden, &StyleEffect::zeroBox}) {
        if (other.*field != Unset) {
            this->*field = other.*field;
        }
    }
    if (other.fontPx >= 0) {
        fontPx = other.fontPx;
    }
    if (other.colour != kNoColour) {
        colour = other.colour;
    }
    if (other.background != kNoColour) {
        background = other.background;
    }
}

// Hex forms: "#abc" becomes "aabbcc". For "#abcd" the first three digits are doubled and the
// fourth (alpha) dropped. An 8-digit form loses its last two digits, so "#11223344" → 0x112233.
// Any other length, or a non-hex digit, gives kUnknownColour.
int parseColour(QStringView value)
{
    const QString v = value.trimmed().toString().toLower();
    if (v.isEmpty()) {
        return kNoColour;
    }
    if (v.startsWith(u'#')) {
        QString hex = v.mid(1);
        if (hex.size() == 3 || hex.size() == 4) {
            hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
        } else if (hex.size() == 8) {
            hex.chop(2);
        }
        bool ok = false;
        const int rgb = hex.size() == 6 ? hex.toInt(&ok, 16) : 0;
        return ok ? rgb : kUnknownColour;
    }
    // Slashes and spaces become commas, so "rgb(255 0 0 / 50%)" and "rgba(255,0,0,.5)" both split
    // into four numbers. A channel ending in % is scaled by 2.55, so "100%" → 255.
    if (v.startsWith(u"rgb")) {
        const qsizetype open = v.indexOf(u'(');
        const qsizetype close = v.indexOf(u')');
        if (open < 0 || close < open) {
            return kUnknownColour;
        }
        QString inner = v.mid(open + 1, close - open - 1);
        inner.replace(u'/', u',');
        inner.replace(u' ', u',');
        QList<double> parts;
        for (const QString &p : inner.split(u',', Qt::SkipEmptyParts)) {
            const double d = leadingNumber(p);
            if (std::isnan(d)) {
                return kUnknownColour;
            }
            parts.append(p.endsWith(u'%') ? d * 2.55 : d);
        }
        if (parts.size() < 3) {
            return kUnknownColour;
        }
        // An alpha of at most 0.01, including "0%", counts as fully transparent. A percent alpha
        // such as "50%" scales to 127.5 and so stays opaque.
        if (parts.size() >= 4 && parts[3] <= 0.01) {
            return kNoColour; // transparent: the background behind shows
        }
        // Each channel is rounded, clamped to 0..255 and packed as 0xRRGGBB: rgb(300, 128.4, -5) →
        // 0xff8000.
        const auto c = [](double d) { return qBound(0, int(std::lround(d)), 255); };
        return (c(parts[0]) << 16) | (c(parts[1]) << 8) | c(parts[2]);
    }
    if (v == u"transparent" || v == u"inherit" || v == u"initial" || v == u"unset" || v == u"none") {
        return kNoColour;
    }
    return namedColour(v);
}

// The shifts 0, 8 and 16 compare blue, green and red. Each may differ by at most 8: 0x101010 and
// 0x181818 match, 0x101010 and 0x191010 do not. A negative argument never matches.
bool sameColour(int a, int b)
{
    if (a < 0 || b < 0) {
        return false;
    }
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(((a >> shift) & 0xff) - ((b >> shift) & 0xff)) > 8) {
            return false;
        }
    }
    return true;
}

// Splits the block on ';' and each declaration at its first ':'. Property and value are
// lower-cased. Declarations marked important go to *important when it is given, otherwise into the
// returned effect. Within one block a later declaration of a property replaces an earlier one.
StyleEffect parseDeclarations(QStringView block, StyleEffect *important)
{
    StyleEffect normal;
    for (QStringView decl : block.split(u';')) {
        const qsizetype colon = decl.indexOf(u':');
        if (colon < 0) {
            continue;
        }
        const QString prop = decl.left(colon).trimmed().toString().toLower();
        QString value = decl.mid(colon + 1).trimmed().toString().toLower();
        bool isImportant = false;
        // The text after '!' is always cut off the value, but only "important" moves the
        // declaration to *important.
        if (const qsizetype bang = value.indexOf(u'!'); bang >= 0) {
            isImportant = value.mid(bang + 1).trimmed() == u"important";
            value = value.left(bang).trimmed();
        }
        StyleEffect &e = isImportant && important ? *important : normal;
        const auto yes = [](bool b) { return b ? StyleEffect::Yes : StyleEffect::No; };
        if (prop == u"display") {
            e.displayNone = yes(value == u"none");
        } else if (prop == u"visibility") {
            e.invisible = yes(value == u"hidden" || value == u"collapse");
        } else if (prop == u"opacity") {
            const double d = leadingNumber(value);
            if (!std::isnan(d)) {
                e.transparent = yes(d <= 0.01);
            }
        } else if (prop == u"font-size") {
            const double px = lengthInPx(value);
            if (!std::isnan(px)) {
                // Negative sizes become 0 and fractions are cut: "0.8em" → 12.8 → 12.
                e.fontPx = std::max(0, int(px));
            }
        } else if (prop == u"color") {
            e.colour = parseColour(value);
        } else if (prop == u"background-color") {
            e.background = parseColour(value);
        } else if (prop == u"background") {
            // An image, gradient or variable makes the painted colour unknowable, so the
            // background is marked unknown rather than none.
            if (value.contains(u"url(") || value.contains(u"gradient") || value.contains(u"var(")) {
                e.background = kUnknownColour;
            } else {
                // The colour is one of the words; rgb() may hold spaces, so try it whole first.
                int c = parseColour(value);
                if (c == kUnknownColour) {
                    // For "no-repeat #fff", the whole value fails and then the words are tried in
                    // order: "no-repeat" is unknown and "#fff" gives 0xffffff. If no word parses,
                    // the background stays kUnknownColour.
                    for (const QString &word : value.split(u' ', Qt::SkipEmptyParts)) {
                        const int w = parseColour(word);
                        if (w != kUnknownColour) {
                            c = w;
                            break;
                        }
                    }
                }
                e.background = c;
            }
        } else if (prop == u"position") {
            e.positioned = yes(value == u"absolute" || value == u"fixed");
        } else if (prop == u"left" || prop == u"top" || prop == u"text-indent") {
            const double px = lengthInPx(value);
            // Only an offset of -999px or further counts as far: "-9999px" does, "-100px" and
            // "auto" do not. Each of the three properties sets its own flag.
            const qint8 far = yes(!std::isnan(px) && px <= -999);
            (prop == u"left" ? e.leftFar : prop == u"top" ? e.topFar : e.indentFar) = far;
        } else if (prop == u"clip") {
            QString v = value;
            v.remove(u' ');
            // Spaces are removed before comparing, so "rect(0px, 0px, 0px, 0px)" matches.
            e.clipped = yes(v.startsWith(u"rect(0px,0px,0px,0px)") || v.startsWith(u"rect(0,0,0,0)"));
        } else if (prop == u"clip-path") {
            e.clipped = yes(value.startsWith(u"inset(50%") || value.startsWith(u"inset(100%"));
        } else if (prop == u"overflow") {
            e.overflowHidden = yes(value.startsWith(u"hidden") || value.startsWith(u"clip"));
        } else if (prop == u"height" || prop == u"width" || prop == u"max-height" || prop == u"max-width") {
            // A size of at most 1px sets Yes, and a larger size later in the same block does not
            // undo it: "height:0;width:100px" → Yes. A larger or unreadable size sets No only when
            // nothing set the flag yet.
            const double px = lengthInPx(value);
            if (!std::isnan(px) && px <= 1) {
                e.zeroBox = StyleEffect::Yes;
            } else if (e.zeroBox == StyleEffect::Unset) {
                e.zeroBox = StyleEffect::No;
            }
        }
    }
    return normal;
}

namespace {

// A length in a media feature, in pixels; nan when it is none.
double mediaLength(QStringView v)
{
    // Unlike lengthInPx, only px, em and rem are read here. pt, % and other units give nan, so a
    // feature written with them does not apply.
    QStringView unit;
    const double d = leadingNumber(v.trimmed(), &unit);
    if (std::isnan(d)) {
        return d;
    }
    if (unit.isEmpty() || unit == u"px") {
        return d;
    }
    if (unit == u"em" || unit == u"rem") {
        return d * 16;
    }
    return std::nan("");
}

// One media feature in parentheses, without them.
bool featureApplies(QStringView f)
{
    // Features are judged against a fixed 1280×800 landscape screen with a light scheme, a fine
    // pointer and hover.
    constexpr double width = 1280;
    constexpr double height = 800;
    const qsizetype colon = f.indexOf(u':');
    if (colon < 0) {
        // A range ("width >= 768px") or a bare feature name.
        for (QStringView op : {QStringView(u">="), QStringView(u"<="), QStringView(u">"), QStringView(u"<")}) {
            const qsizetype at = f.indexOf(op);
            if (at < 0) {
                continue;
            }
            const QStringView name = f.left(at).trimmed();
            const double v = mediaLength(f.mid(at + op.size()));
            const double of = name == u"width" ? width : name == u"height" ? height : std::nan("");
            if (std::isnan(v) || std::isnan(of)) {
                return false;
            }
            return op == u">=" ? of >= v : op == u"<=" ? of <= v : op == u">" ? of > v : of < v;
        }
        return f.trimmed() == u"color" || f.trimmed() == u"hover";
    }
    const QStringView name = f.left(colon).trimmed();
    const QStringView value = f.mid(colon + 1).trimmed();
    const double v = mediaLength(value);
    // "min-width: 768px" → 1280 ≥ 768 → applies. "max-width: 767px" → does not apply.
    if (name == u"min-width" || name == u"min-device-width") {
        return !std::isnan(v) && width >= v;
    }
    if (name == u"max-width" || name == u"max-device-width") {
        return !std::isnan(v) && width <= v;
    }
    if (name == u"min-height" || name == u"min-device-height") {
        return !std::isnan(v) && height >= v;
    }
    if (name == u"max-height" || name == u"max-device-height") {
        return !std::isnan(v) && height <= v;
    }
    if (name == u"orientation") {
        return value == u"landscape";
    }
    if (name == u"prefers-color-scheme") {
        return value == u"light";
    }
    if (name == u"hover" || name == u"any-hover") {
        return value == u"hover";
    }
    if (name == u"pointer" || name == u"any-pointer") {
        return value == u"fine";
    }
    if (name == u"prefers-reduced-motion") {
        return value == u"no-preference";
    }
    // Any feature not named above, or one with no colon and no operator other than color or hover,
    // never applies.
    return false;
}

} // namespace

bool mediaApplies(QStringView query)
{
    // An empty query applies. In a comma list one matching query is enough. Within a query every
    // "and" part must hold, and a bare media type other than screen or all (print) fails.
    const QString q = query.toString().toLower().simplified();
    if (q.isEmpty()) {
        return true;
    }
    for (QStringView one : QStringView(q).split(u',')) {
        one = one.trimmed();
        bool negate = false;
        if (one.startsWith(u"only ")) {
            one = one.mid(5);
        } else if (one.startsWith(u"not ")) {
            negate = true;
            one = one.mid(4);
        }
        bool all = true;
        for (QStringView part : one.split(QStringLiteral(" and "))) {
            part = part.trimmed();
            if (part.startsWith(u'(')) {
                part = part.mid(1);
                if (part.endsWith(u')')) {
                    part.chop(1);
                }
                all = all && featureApplies(part);
            } else {
                all = all && (part == u"screen" || part == u"all");
            }
        }
        // "not" inverts the whole query: "not print" has all false and negate true, so it applies.
        if (all != negate) {
            return true;
        }
    }
    return false;
}

void StyleRules::addStyleSheet(QStringView css)
{
    // Comments out first; then selector { block } pairs.
    QString text;
    // Comments go first so that a brace or semicolon inside one cannot split a rule. An unclosed
    // comment swallows the rest of the sheet.
    text.reserve(css.size());
    for (qsizetype i = 0; i < css.size();) {
        if (css[i] == u'/' && i + 1 < css.size() && css[i + 1] == u'*') {
            const qsizetype close = css.indexOf(u"*/", i + 2);
            i = close < 0 ? css.size() : close + 2;
            continue;
        }
        text.append(css[i]);
        ++i;
    }
    addRules(text);
}

// The rules of a sheet or of an at-rule's block. @media blocks for a desktop screen and
// @supports blocks count; other at-rules (fonts, key frames, pages) hold no rules for us.
void StyleRules::addRules(QStringView text)
{
    // The text before each '{' is the selector. An ordinary block ends at its first '}'. Nested
    // braces are counted only for at-rules.
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'{', i);
        if (open < 0) {
            break;
        }
        QStringView selector = text.mid(i, open - i).trimmed();
        // Statements before the block (@charset "x"; @import url(y);) end at their semicolon.
        while (selector.startsWith(u'@') && selector.contains(u';')) {
            selector = selector.mid(selector.indexOf(u';') + 1).trimmed();
        }
        if (selector.startsWith(u'@')) {
            // Counts braces to find the close matching the at-rule's '{'. If there is none, j
            // reaches the end and the inner text runs to the end of the sheet.
            int depth = 0;
            qsizetype j = open;
            for (; j < text.size(); ++j) {
                if (text[j] == u'{') {
                    ++depth;
                } else if (text[j] == u'}' && --depth == 0) {
                    break;
                }
            }
            const QStringView inner = text.mid(open + 1, std::min(j, text.size()) - open - 1);
            if (selector.startsWith(u"@media") && mediaApplies(selector.mid(6))) {
                addRules(inner);
            } else if (selector.startsWith(u"@supports") || selector.startsWith(u"@layer")) {
                addRules(inner);
            }
            // Skipped at-rules (fonts, key frames) also resume after their block, so their inner
            // declarations are never read as rules.
            i = j + 1;
            continue;
        }
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0) {
            break;
        }
        StyleEffect important;
        const StyleEffect effect = parseDeclarations(text.mid(open + 1, close - open - 1), &important);
        // Blocks that set nothing are dropped. A selector list adds one rule per selector, each
        // with the same effects.
        if (effect.any() || important.any()) {
            for (QStringView one : selector.split(u',')) {
                addRule(one.trimmed(), effect, important);
            }
        }
        i = close + 1;
    }
}

void StyleRules::addRule(QStringView selector, const StyleEffect &effect, const StyleEffect &important)
{
    if (selector.isEmpty()) {
        return;
    }
    Rule rule;
    rule.effect = effect;
    rule.important = important;
    // One compound only: letters, digits, "-", "_", "." and "#".
    qsizetype i = 0;
    const auto word = [&]() {
        const qsizetype from = i;
        while (i < selector.size() && (selector[i].isLetterOrNumber() || selector[i] == u'-' || selector[i] == u'_')) {
            ++i;
        }
        return selector.mid(from, i - from).toString();
    };
    // A leading "*" matches any tag, so "*.note" has no tag.
    if (selector.startsWith(u'*')) {
        ++i;
    }
    rule.tag = word().toLower();
    while (i < selector.size()) {
        const QChar c = selector[i++];
        const QString w = word();
        if (w.isEmpty()) {
            return;
        }
        if (c == u'.') {
            rule.classes.append(w);
        } else if (c == u'#') {
            rule.id = w;
        } else {
            return; // a combinator, an attribute or a pseudo-class: not for us
        }
    }
    // An id weighs 2^20, each class 2^10 and a tag 1: "div.a.b" → 2049 and "#x" → 1048576.
    rule.specificity = (rule.id.isEmpty() ? 0 : 1 << 20) + int(rule.classes.size()) * (1 << 10) + (rule.tag.isEmpty() ? 0 : 1);
    const qsizetype index = m_rules.size();
    // Each rule goes into exactly one bucket: its first class, else its id, else its tag. A bare
    // "*" has none and is not kept.
    if (!rule.classes.isEmpty()) {
        m_byClass[rule.classes.first()].append(index);
    } else if (!rule.id.isEmpty()) {
        m_byId[rule.id].append(index);
    } else if (!rule.tag.isEmpty()) {
        m_byTag[rule.tag].append(index);
    } else {
        return;
    }
    m_rules.append(rule);
}

StyleEffect StyleRules::effectFor(const QString &tag, const QString &id, const QString &classes,
                                  QStringView inlineStyle) const
{
    StyleEffect e;
    StyleEffect inlineImportant;
    const StyleEffect inlineNormal = inlineStyle.isEmpty() ? StyleEffect() : parseDeclarations(inlineStyle, &inlineImportant);
    // With no stylesheet rules, only inline style counts: normal declarations first, then
    // important ones.
    if (m_rules.isEmpty()) {
        e.mergeFrom(inlineNormal);
        e.mergeFrom(inlineImportant);
        return e;
    }
    // Each rule sits in one bucket (its first class, else its id, else its tag), so going
    // through the buckets of the element's distinct classes, id and tag meets a rule once.
    QSet<QString> own;
    // Duplicate class names collapse in the set, so a rule filed under a class is met once.
    for (const QString &c : classes.split(u' ', Qt::SkipEmptyParts)) {
        own.insert(c);
    }
    QList<qsizetype> hits;
    const auto consider = [&](const QList<qsizetype> &list) {
        for (qsizetype r : list) {
            const Rule &rule = m_rules.at(r);
            // A rule's tag was lower-cased, so the tag passed in must be lower case to match. A
            // rule's classes must all be among the element's own.
            if ((!rule.tag.isEmpty() && rule.tag != tag) || (!rule.id.isEmpty() && rule.id != id)) {
                continue;
            }
            const bool all = std::all_of(rule.classes.cbegin(), rule.classes.cend(),
                                         [&](const QString &c) { return own.contains(c); });
            if (all) {
                hits.append(r);
            }
        }
    };
    if (const auto t = m_byTag.constFind(tag); t != m_byTag.cend()) {
        consider(*t);
    }
    if (!id.isEmpty()) {
        if (const auto t = m_byId.constFind(id); t != m_byId.cend()) {
            consider(*t);
        }
    }
    for (const QString &c : own) {
        if (const auto t = m_byClass.constFind(c); t != m_byClass.cend()) {
            consider(*t);
        }
    }
    // Ties in specificity keep the order the rules were added in, so the later of two equal rules
    // is merged last and wins.
    std::sort(hits.begin(), hits.end(), [&](qsizetype a, qsizetype b) {
        const int sa = m_rules.at(a).specificity;
        const int sb = m_rules.at(b).specificity;
        return sa != sb ? sa < sb : a < b;
    });
    for (qsizetype r : hits) {
        e.mergeFrom(m_rules.at(r).effect);
    }
    // Inline normal declarations override every rule's normal ones but yield to important rules,
    // and inline important declarations come last.
    e.mergeFrom(inlineNormal);
    for (qsizetype r : hits) {
        e.mergeFrom(m_rules.at(r).important);
    }
    e.mergeFrom(inlineImportant);
    return e;
}

} // namespace common::extract
