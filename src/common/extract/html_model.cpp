#include "common/extract/html_model.h"

#include "common/extract/css_hiding.h"
#include "common/text/charset.h"

#include <gumbo.h>

#include <array>
#include <memory>

namespace common::extract {

namespace {

struct OutputDeleter {
    void operator()(GumboOutput *out) const { gumbo_destroy_output(&kGumboDefaultOptions, out); }
};

Tag tagOf(const GumboElement &el)
{
    static const std::array<Tag, GUMBO_TAG_LAST + 1> table = [] {
        std::array<Tag, GUMBO_TAG_LAST + 1> t{};
        for (int i = 0; i < GUMBO_TAG_LAST; ++i) {
            t[i] = tagFromName(QString::fromLatin1(gumbo_normalized_tagname(GumboTag(i))));
        }
        t[GUMBO_TAG_LAST] = Tag::Other;
        return t;
    }();
    return el.tag <= GUMBO_TAG_LAST ? table[el.tag] : Tag::Other;
}

QString attr(const GumboElement &el, const char *name)
{
    const GumboAttribute *a = gumbo_get_attribute(&el.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

bool hasAttr(const GumboElement &el, const char *name)
{
    return gumbo_get_attribute(&el.attributes, name) != nullptr;
}

// Elements whose children are not read: their content is never text on the page. The head
// is read, since its links may say which page is next.
bool skipsContent(Tag t)
{
    return t >= Tag::Audio && t != Tag::Head;
}

QString textOfChildren(const GumboElement &el)
{
    QString s;
    for (unsigned i = 0; i < el.children.length; ++i) {
        const auto *c = static_cast<const GumboNode *>(el.children.data[i]);
        if (c->type == GUMBO_NODE_TEXT || c->type == GUMBO_NODE_WHITESPACE || c->type == GUMBO_NODE_CDATA) {
            s += QString::fromUtf8(c->v.text.text);
        }
    }
    return s;
}

// The title, the base address and the named <meta> elements.
void readHead(const GumboNode *root, PageModel &model)
{
    QList<const GumboNode *> stack{root};
    bool haveTitle = false;
    bool haveBase = false;
    while (!stack.isEmpty()) {
        const GumboNode *n = stack.takeLast();
        if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_DOCUMENT && n->type != GUMBO_NODE_TEMPLATE) {
            continue;
        }
        const GumboVector &children = n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
        if (n->type == GUMBO_NODE_ELEMENT) {
            const GumboElement &el = n->v.element;
            if (el.tag == GUMBO_TAG_TITLE && !haveTitle && el.tag_namespace == GUMBO_NAMESPACE_HTML) {
                model.title = textOfChildren(el).simplified();
                haveTitle = true;
                continue;
            }
            if (el.tag == GUMBO_TAG_BASE && !haveBase && hasAttr(el, "href")) {
                model.baseHref = attr(el, "href").trimmed();
                haveBase = true;
            }
            if (el.tag == GUMBO_TAG_META && hasAttr(el, "content")) {
                QString key = attr(el, "name");
                if (key.isEmpty()) {
                    key = attr(el, "property");
                }
                if (key.isEmpty()) {
                    key = attr(el, "itemprop");
                }
                if (!key.isEmpty()) {
                    model.meta.append({key.trimmed().toLower(), attr(el, "content").simplified()});
                }
            }
            if (el.tag == GUMBO_TAG_SVG || el.tag == GUMBO_TAG_SCRIPT) {
                continue;
            }
        }
        for (unsigned i = children.length; i-- > 0;) {
            stack.append(static_cast<const GumboNode *>(children.data[i]));
        }
    }
}

// The parser spends most of its time on what is never text: scripts, style sheets, inline
// drawings and comments. Their content goes before parsing (the elements stay, empty); the
// style sheets' text is handed out for the hiding rules.
QString withoutInertContent(const QString &html, QString &css)
{
    QString out;
    out.reserve(html.size());
    const QStringView h(html);
    qsizetype copied = 0;
    qsizetype i = 0;
    const auto nameAt = [&](qsizetype at, QStringView name) {
        const qsizetype after = at + name.size();
        return h.mid(at, name.size()).compare(name, Qt::CaseInsensitive) == 0
            && (after >= h.size() || h[after] == u'>' || h[after] == u'/' || h[after].isSpace());
    };
    while (true) {
        i = h.indexOf(u'<', i);
        if (i < 0 || i + 1 >= h.size()) {
            break;
        }
        if (h.mid(i + 1, 3) == u"!--") {
            qsizetype close = h.indexOf(u"-->", i + 4);
            close = close < 0 ? h.size() : close + 3;
            out.append(h.mid(copied, i - copied));
            copied = i = close;
            continue;
        }
        QStringView name;
        for (QStringView n : {QStringView(u"script"), QStringView(u"style"), QStringView(u"svg")}) {
            if (nameAt(i + 1, n)) {
                name = n;
                break;
            }
        }
        if (name.isEmpty()) {
            ++i;
            continue;
        }
        const qsizetype tagEnd = h.indexOf(u'>', i);
        if (tagEnd < 0) {
            break;
        }
        // The content ends at the first end tag of the same name, letter case ignored.
        qsizetype close = tagEnd + 1;
        while (true) {
            close = h.indexOf(u"</", close);
            if (close < 0 || nameAt(close + 2, name)) {
                break;
            }
            close += 2;
        }
        if (close < 0) {
            close = h.size();
        }
        if (name == u"style") {
            css += h.mid(tagEnd + 1, close - tagEnd - 1);
            css += u'\n';
        }
        out.append(h.mid(copied, tagEnd + 1 - copied));
        copied = i = close;
    }
    out.append(h.mid(copied));
    return out;
}

struct OpenFrame {
    const GumboNode *node;
    unsigned next;
    int background; // the background behind this element's content
    int colour;     // the colour of its text, inherited
    bool tinyFont;  // its text too small to read, inherited
};

// Each stage's copy of the page goes as soon as the next one exists, so that a large page is
// held about twice at most before the parser's tree.
QByteArray parserInput(QString html, QString &css)
{
    QString stripped = withoutInertContent(html, css);
    html = QString();
    // toUtf8 turns lone surrogates into U+FFFD, so gumbo always gets valid UTF-8.
    return stripped.toUtf8();
}

PageModel build(QString html, const QString &url)
{
    QString css;
    QByteArray utf8 = parserInput(std::move(html), css);
    PageModel model;
    model.url = url;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // errors are not needed; recording them costs memory on bad pages
    std::unique_ptr<GumboOutput, OutputDeleter> out(gumbo_parse_with_options(&options, utf8.constData(),
                                                                             size_t(utf8.size())));
    // The tree holds its own copies of texts and attributes; the input is not needed again.
    utf8 = QByteArray();
    if (!out || !out->root) {
        return model;
    }
    StyleRules rules;
    rules.addStyleSheet(css);
    readHead(out->document, model);

    PageModelBuilder builder(model);
    QList<OpenFrame> stack;
    const auto enter = [&](const GumboNode *n, int background, int colour, bool tinyFont) {
        const GumboElement &el = n->v.element;
        const Tag tag = tagOf(el);
        ElementAttrs a;
        a.id = attr(el, "id");
        a.className = attr(el, "class").simplified();
        a.role = attr(el, "role");
        if (tag == Tag::A || tag == Tag::Link) {
            a.href = attr(el, "href").trimmed();
            a.rel = attr(el, "rel");
        } else if (tag == Tag::Option) {
            // A page chooser's option names its page by its value.
            a.href = attr(el, "value").trimmed();
        }
        const QString tagName = el.tag == GUMBO_TAG_UNKNOWN ? QString() : QString::fromLatin1(gumbo_normalized_tagname(el.tag));
        // Presentational attributes give way to any style rule.
        StyleEffect effect;
        if (el.tag == GUMBO_TAG_FONT && hasAttr(el, "color")) {
            effect.colour = parseColour(attr(el, "color"));
        }
        if (hasAttr(el, "bgcolor")) {
            effect.background = parseColour(attr(el, "bgcolor"));
        }
        effect.mergeFrom(rules.effectFor(tagName, a.id, a.className, attr(el, "style")));
        quint8 hidden = 0;
        if (effect.hidden() || hasAttr(el, "hidden") || attr(el, "aria-hidden").trimmed().toLower() == u"true"
            || (el.tag == GUMBO_TAG_INPUT && attr(el, "type").toLower() == u"hidden")) {
            hidden |= HiddenByStyle;
        }
        const int ownBackground = effect.background == kNoColour ? background : effect.background;
        // A colour set further out counts only while no background comes between.
        const int ownColour = effect.colour != kNoColour ? effect.colour
                                                         : (effect.background == kNoColour ? colour : kNoColour);
        if (ownColour >= 0 && sameColour(ownColour, ownBackground)) {
            hidden |= HiddenByColour;
        }
        const bool ownTiny = effect.fontPx >= 0 ? effect.fontPx < 3 : tinyFont;
        if (ownTiny) {
            hidden |= HiddenTinyText;
        }
        builder.open(tag, hidden, std::move(a));
        if (skipsContent(tag)) {
            builder.close();
            return;
        }
        stack.append({n, 0, ownBackground, ownColour, ownTiny});
    };
    enter(out->root, 0xffffff, kNoColour, false);
    while (!stack.isEmpty()) {
        OpenFrame &top = stack.last();
        const GumboVector &children = top.node->v.element.children;
        if (top.next >= children.length) {
            stack.removeLast();
            builder.close();
            continue;
        }
        const auto *c = static_cast<const GumboNode *>(children.data[top.next++]);
        switch (c->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            enter(c, top.background, top.colour, top.tinyFont);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            builder.text(QString::fromUtf8(c->v.text.text));
            break;
        default:
            break;
        }
    }
    builder.finish();
    return model;
}

} // namespace

PageModel modelFromHtml(const QByteArray &bytes, const QString &url)
{
    return build(decodePage(bytes), url);
}

PageModel modelFromHtml(const QString &html, const QString &url)
{
    return build(html, url);
}

} // namespace common::extract
