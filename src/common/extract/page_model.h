#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The page as the main-text engine reads it: a compact tree of elements and texts, captured
// once (from the browser's rendered document or from parsed HTML bytes) and then only read.
namespace common::extract {

// The tags the engine tells apart; every other element is Other.
enum class Tag : quint8 {
    Other,
    Text, // a text node
    A, Address, Article, Aside, Blockquote, Body, Br, Button, Caption, Center, Dd, Details, Dialog, Div, Dl, Dt,
    Fieldset, Figcaption, Figure, Footer, Form, H1, H2, H3, H4, H5, H6, Header, Hr, Html, Img, Input, Li, Main,
    Math, // MathML: its symbols are the formula's text
    Menu,
    Nav, Ol, P, Pre, Section, Select, Span, Summary, Table, Tbody, Td, Textarea, Tfoot, Th, Thead, Tr, Ul,
    // Elements whose content is never text a reader sees.
    Audio,
    Annotation, // a formula's source (TeX) beside its MathML
    Canvas, Embed, Head, Iframe, Link, Meta, Noscript, Object, Option, Script, Style, Svg, Template,
    Title, Video,
};

// The tag for an element name, letter case ignored.
Tag tagFromName(QStringView name);

// The attributes the engine reads, as a page gives them to the model's builder.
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

// An element's attributes as the model keeps them: indices into its string table, where
// 0 is the empty string. A large page has hundreds of thousands of elements that share a
// few class names, so five strings each would outweigh the page's own bytes.
struct PackedAttrs {
    qint32 id = 0;
    qint32 className = 0;
    qint32 role = 0;
    qint32 href = 0;
    qint32 rel = 0;
};

// An element's attributes as read from the model.
struct AttrsRef {
    const QString &id;
    const QString &className;
    const QString &role;
    const QString &href; // links: as written in the page (resolved later against the page's base); options: their value
    const QString &rel;
};

} // namespace common::extract

// Moved as bytes when a large model's lists grow, so they are never held twice.
Q_DECLARE_TYPEINFO(common::extract::PackedAttrs, Q_PRIMITIVE_TYPE);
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
    QList<PackedAttrs> attrs;
    QStringList attrStrings{QString()};

    bool isEmpty() const { return nodes.isEmpty(); }
    // The element's attributes, none for a text or an element without any the engine reads.
    std::optional<AttrsRef> attrsOf(qsizetype i) const
    {
        const PageNode &n = nodes.at(i);
        if (n.tag == Tag::Text || n.data < 0) {
            return std::nullopt;
        }
        const PackedAttrs &a = attrs.at(n.data);
        return AttrsRef{attrStrings.at(a.id), attrStrings.at(a.className), attrStrings.at(a.role),
                        attrStrings.at(a.href), attrStrings.at(a.rel)};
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
    qint32 store(QString &&s);
    qint32 storeShared(QString &&s);

    PageModel &m_model;
    QList<qint32> m_open;
    QHash<QString, qint32> m_shared;
};

} // namespace common::extract
