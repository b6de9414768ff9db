#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The page as the main-text engine reads it: a compact tree of elements and texts, captured
// once (from the browser's rendered document or from parsed HTML bytes) and then only read.
namespace common::extract {

// The tags the engine tells apart; every other element is Other.
enum class Tag : quint8 {
    Other,
    Text, // a text node
    A, Address, Article, Aside, Blockquote, Body, Br, Button, Caption, Center, Dd, Details, Dialog, Div, Dl, Dt,
    Fieldset, Figcaption, Figure, Footer, Form, H1, H2, H3, H4, H5, H6, Header, Hr, Html, Img, Input, Li, Main, Menu,
    Nav, Ol, P, Pre, Section, Select, Span, Summary, Table, Tbody, Td, Textarea, Tfoot, Th, Thead, Tr, Ul,
    // Elements whose content is never text a reader sees.
    Audio, Canvas, Embed, Head, Iframe, Link, Math, Meta, Noscript, Object, Option, Script, Style, Svg, Template,
    Title, Video,
};

// The tag for an element name, letter case ignored.
Tag tagFromName(QStringView name);

struct ElementAttrs {
    QString id;
    QString className;
    QString role;
    QString href; // links: as written in the page (resolved later against the page's base); options: their value
    QString rel;
};

// Why an element is hidden. Style hides the element with all it holds. Some styles only
// reach the element's own text, since the elements inside may set their own: a font too
// small to read (a layout trick sets size 0 on a row and the real size on its cells), or
// text coloured like its background, which is told apart because a long stretch of it is
// more likely a background we misjudged than junk.
enum Hidden : quint8 { HiddenByStyle = 1, HiddenByColour = 2, HiddenTinyText = 4 };

struct PageNode {
    qint32 parent = -1;
    qint32 end = 0; // one past the last node of this node's subtree (nodes are in document order)
    Tag tag = Tag::Other;
    quint8 hidden = 0; // Hidden flags from its own style or attributes (ancestors not considered)
    qint32 data = -1;    // a text node: index into texts; an element: index into attrs, -1 for none
};

} // namespace common::extract

// Moved as bytes when a large model's lists grow, so they are never held twice.
Q_DECLARE_TYPEINFO(common::extract::ElementAttrs, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(common::extract::PageNode, Q_PRIMITIVE_TYPE);

namespace common::extract {

// A <meta> element that names something: its name, property or itemprop (lower case) and
// its content.
struct MetaEntry {
    QString key;
    QString content;
};

struct PageModel {
    QString url;
    QString title;
    QString baseHref; // <base href>, "" when the page has none
    QList<MetaEntry> meta;
    QList<PageNode> nodes;
    QStringList texts;
    QList<ElementAttrs> attrs;

    bool isEmpty() const { return nodes.isEmpty(); }
    const ElementAttrs *attrsOf(qsizetype i) const
    {
        const PageNode &n = nodes.at(i);
        return n.tag != Tag::Text && n.data >= 0 ? &attrs.at(n.data) : nullptr;
    }
};

// Builds a model in document order: open, its content, close.
class PageModelBuilder {
public:
    explicit PageModelBuilder(PageModel &model) : m_model(model) {}

    void open(Tag tag, quint8 hidden, ElementAttrs attrs = {});
    void text(const QString &text);
    void close();
    // Closes what is still open.
    void finish();

private:
    PageModel &m_model;
    QList<qint32> m_open;
};

} // namespace common::extract
