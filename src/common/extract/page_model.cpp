/*
 * Turns element names into the engine's Tag values and builds a PageModel through a stack of open
 * elements. open appends an element node whose parent is the top of the stack, text appends or
 * merges text nodes, and close records the subtree end on the node it pops. Calls must come in
 * document order, each open matched by a close or left for finish. Attribute strings go into one
 * table shared by all elements, with repeated class, role and rel values stored once. finish
 * closes what is left, trims list capacity and drops the lookup of shared strings.
 */
#include "common/extract/page_model.h"

#include <QHash>

namespace common::extract {

Tag tagFromName(QStringView name)
{
    // The table is built once, on the first call; "annotation" and "annotation-xml" both map to
    // Annotation.
    static const QHash<QString, Tag> tags = [] {
        const std::pair<const char *, Tag> list[] = {
            {"a", Tag::A}, {"address", Tag::Address}, {"article", Tag::Article}, {"aside", Tag::Aside},
            {"blockquote", Tag::Blockquote}, {"body", Tag::Body}, {"br", Tag::Br}, {"button", Tag::Button},
            {"caption", Tag::Caption}, {"center", Tag::Center}, {"dd", Tag::Dd}, {"details", Tag::Details},
            {"dialog", Tag::Dialog}, {"div", Tag::Div}, {"dl", Tag::Dl}, {"dt", Tag::Dt}, {"fieldset", Tag::Fieldset},
            {"figcaption", Tag::Figcaption}, {"figure", Tag::Figure}, {"footer", Tag::Footer}, {"form", Tag::Form},
            {"h1", Tag::H1}, {"h2", Tag::H2}, {"h3", Tag::H3}, {"h4", Tag::H4}, {"h5", Tag::H5}, {"h6", Tag::H6},
            {"header", Tag::Header}, {"hr", Tag::Hr}, {"html", Tag::Html}, {"img", Tag::Img}, {"input", Tag::Input},
            {"li", Tag::Li}, {"main", Tag::Main}, {"menu", Tag::Menu}, {"nav", Tag::Nav}, {"ol", Tag::Ol},
            {"p", Tag::P}, {"pre", Tag::Pre}, {"section", Tag::Section}, {"select", Tag::Select},
            {"span", Tag::Span}, {"summary", Tag::Summary}, {"table", Tag::Table}, {"tbody", Tag::Tbody},
            {"td", Tag::Td}, {"textarea", Tag::Textarea}, {"tfoot", Tag::Tfoot}, {"th", Tag::Th},
            {"thead", Tag::Thead}, {"tr", Tag::Tr}, {"ul", Tag::Ul}, {"annotation", Tag::Annotation},
            {"annotation-xml", Tag::Annotation}, {"audio", Tag::Audio},
            {"canvas", Tag::Canvas}, {"embed", Tag::Embed}, {"head", Tag::Head}, {"iframe", Tag::Iframe},
            {"link", Tag::Link}, {"math", Tag::Math}, {"meta", Tag::Meta}, {"noscript", Tag::Noscript},
            {"object", Tag::Object}, {"option", Tag::Option}, {"script", Tag::Script}, {"style", Tag::Style},
            {"svg", Tag::Svg}, {"template", Tag::Template}, {"title", Tag::Title}, {"video", Tag::Video},
        };
        QHash<QString, Tag> h;
        for (const auto &[n, t] : list) {
            h.insert(QString::fromLatin1(n), t);
        }
        return h;
    }();
    // No listed name is longer than 14 characters ("annotation-xml"), so a longer name is Other
    // without making a lower-case copy.
    if (name.size() > 14) {
        return Tag::Other;
    }
    return tags.value(name.toString().toLower(), Tag::Other);
}

void PageModelBuilder::open(Tag tag, quint8 hidden, ElementAttrs attrs)
{
    PageNode n;
    n.parent = m_open.isEmpty() ? -1 : m_open.last();
    n.tag = tag;
    n.hidden = hidden;
    // An element with none of the five attributes gets no attrs row and keeps data -1, which
    // attrsOf reads as none.
    if (!attrs.id.isEmpty() || !attrs.className.isEmpty() || !attrs.role.isEmpty() || !attrs.href.isEmpty()
        || !attrs.rel.isEmpty()) {
        // data is the index of the row appended next.
        n.data = qint32(m_model.attrs.size());
        m_model.attrs.append(PackedAttrs{store(std::move(attrs.id)), storeShared(std::move(attrs.className)),
                                         storeShared(std::move(attrs.role)), store(std::move(attrs.href)),
                                         storeShared(std::move(attrs.rel))});
    }
    // The pushed index is the position of the node appended next, so later nodes take it as their
    // parent; its end stays 0 until close sets it.
    m_open.append(qint32(m_model.nodes.size()));
    m_model.nodes.append(n);
}

qint32 PageModelBuilder::store(QString &&s)
{
    // Index 0 is the empty string attrStrings starts with, so empty values take no entry.
    if (s.isEmpty()) {
        return 0;
    }
    m_model.attrStrings.append(std::move(s));
    return qint32(m_model.attrStrings.size() - 1);
}

// Class names and the like repeat from row to row: one entry serves them all.
qint32 PageModelBuilder::storeShared(QString &&s)
{
    if (s.isEmpty()) {
        return 0;
    }
    const auto it = m_shared.constFind(s);
    if (it != m_shared.cend()) {
        return *it;
    }
    // After 4096 distinct values new ones are still stored but not remembered, so each later
    // occurrence of such a value takes its own entry; this bounds the hash.
    const bool remember = m_shared.size() < 4096;
    const qint32 index = store(std::move(s));
    if (remember) {
        // The key is read back from the table because s has been moved from.
        m_shared.insert(m_model.attrStrings.at(index), index);
    }
    return index;
}

void PageModelBuilder::text(const QString &text)
{
    if (text.isEmpty()) {
        return;
    }
    // Adjacent texts (split by a comment, say) become one node.
    if (!m_model.nodes.isEmpty()) {
        PageNode &last = m_model.nodes.last();
        // Merging needs the same parent: a text after a closed child, or inside a newly opened
        // element, starts a new node.
        if (last.tag == Tag::Text && last.parent == (m_open.isEmpty() ? -1 : m_open.last())) {
            m_model.texts[last.data] += text;
            return;
        }
    }
    PageNode n;
    n.parent = m_open.isEmpty() ? -1 : m_open.last();
    n.tag = Tag::Text;
    n.data = qint32(m_model.texts.size());
    // A text node has no children, so its subtree ends right after itself.
    n.end = qint32(m_model.nodes.size()) + 1;
    m_model.texts.append(text);
    m_model.nodes.append(n);
}

void PageModelBuilder::close()
{
    if (m_open.isEmpty()) {
        return;
    }
    // end is the node count at close, one past the last descendant; a div opened as node 3 with
    // two texts inside (nodes 4 and 5) gets end 6.
    m_model.nodes[m_open.takeLast()].end = qint32(m_model.nodes.size());
}

void PageModelBuilder::finish()
{
    while (!m_open.isEmpty()) {
        close();
    }
    // The lists were reserved from an estimate; the model is read for a while after this.
    m_model.nodes.squeeze();
    m_model.texts.squeeze();
    m_model.attrs.squeeze();
    m_model.attrStrings.squeeze();
    m_shared.clear();
}

} // namespace common::extract
