#include "common/extract/html_model.h"

#include "common/extract/css_hiding.h"
#include "common/text/charset.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>
#include <memory>

// The page is parsed as a stream of start tags, end tags and texts (libxml2's HTML push
// parser, which closes what HTML leaves implied) and the model is built as they come, so a
// large page is never held as a parsed tree beside its model: only the page's bytes, the
// piece under way and the model itself. A quick first scan of the source gathers the style
// sheets (a rule in a late <style> applies to the elements before it) and the first <body>
// tag. Where the parser's older rules differ from what a browser shows, the builder reads as
// the browser does: an element that belongs to the body ends the head, a <body> tag after
// the body began adds its attributes, &#147; and the like are Windows-1252 characters, and
// &nbsp without its semicolon is a space.
namespace common::extract {

namespace {

constexpr qsizetype kChunkBytes = 256 * 1024;

// Elements whose children are not read: their content is never text on the page. The head
// is read, since its links may say which page is next.
bool skipsContent(Tag t)
{
    return t >= Tag::Audio && t != Tag::Head;
}

// Collects the text of the <style> elements, passing over comments and the content of
// scripts and inline drawings (a "<style" inside a script's string is no style sheet). Works
// on any sequence whose markup characters are ASCII; decode turns a stretch into text.
struct Prescan {
    QString css;     // the style sheets, in page order
    QString bodyTag; // what the first <body> tag holds after its name
};

template <typename CharAt, typename Decode>
Prescan prescan(qsizetype size, CharAt charAt, Decode decode)
{
    Prescan found;
    QString &css = found.css;
    bool haveBody = false;
    const auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
    const auto nameAt = [&](qsizetype at, const char *name) {
        qsizetype k = 0;
        for (; name[k]; ++k) {
            if (at + k >= size || lower(charAt(at + k)) != char16_t(name[k])) {
                return false;
            }
        }
        if (at + k >= size) {
            return true;
        }
        const char16_t c = charAt(at + k);
        return c == u'>' || c == u'/' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    };
    // Markup strings, matched exactly (nameAt lowers the page's letters only).
    const auto findExact = [&](const char *s, qsizetype from) -> qsizetype {
        const qsizetype n = qsizetype(qstrlen(s));
        for (qsizetype i = from; i + n <= size; ++i) {
            qsizetype k = 0;
            while (k < n && charAt(i + k) == char16_t(s[k])) {
                ++k;
            }
            if (k == n) {
                return i;
            }
        }
        return -1;
    };
    qsizetype i = 0;
    while (true) {
        i = findExact("<", i);
        if (i < 0 || i + 1 >= size) {
            break;
        }
        if (i + 3 < size && charAt(i + 1) == u'!' && charAt(i + 2) == u'-' && charAt(i + 3) == u'-') {
            const qsizetype close = findExact("-->", i + 4);
            if (close < 0) {
                break;
            }
            i = close + 3;
            continue;
        }
        if (!haveBody && nameAt(i + 1, "body")) {
            const qsizetype tagEnd = findExact(">", i);
            if (tagEnd < 0) {
                break;
            }
            found.bodyTag = decode(i + 5, tagEnd - i - 5);
            haveBody = true;
            i = tagEnd;
            continue;
        }
        const char *name = nullptr;
        for (const char *n : {"script", "style", "svg"}) {
            if (nameAt(i + 1, n)) {
                name = n;
                break;
            }
        }
        if (!name) {
            ++i;
            continue;
        }
        const qsizetype tagEnd = findExact(">", i);
        if (tagEnd < 0) {
            break;
        }
        // The content ends at the first end tag of the same name, letter case ignored.
        qsizetype close = tagEnd + 1;
        while (true) {
            close = findExact("</", close);
            if (close < 0 || nameAt(close + 2, name)) {
                break;
            }
            close += 2;
        }
        if (close < 0) {
            close = size;
        }
        if (name[1] == 't') {
            css += decode(tagEnd + 1, close - tagEnd - 1);
            css += u'\n';
        }
        i = close;
    }
    return found;
}

// The attributes of a tag's text ("bgcolor=#fff class='a'"), names in lower case.
QHash<QByteArray, QByteArray> attributesOf(const QString &tag)
{
    static const QRegularExpression re(
        QStringLiteral(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))?)re"));
    QHash<QByteArray, QByteArray> attrs;
    for (auto it = re.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QByteArray name = m.captured(1).toLower().toUtf8();
        if (!attrs.contains(name)) {
            attrs.insert(name, (m.captured(2) + m.captured(3) + m.captured(4)).toUtf8());
        }
    }
    return attrs;
}

// Reserves the model's lists for the most the page can hold, so that they never grow by
// copying (a large page's lists would be held twice while they move). Room that stays unused
// is never touched, so it costs address space, not memory.
template <typename CharAt>
void reserveFor(PageModel &model, qsizetype size, CharAt charAt)
{
    qsizetype tags = 0;
    qsizetype withAttrs = 0;
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (charAt(i) != u'<') {
            continue;
        }
        const char16_t c = charAt(i + 1) | 0x20;
        if (c < u'a' || c > u'z') {
            continue;
        }
        ++tags;
        qsizetype k = i + 2;
        while (k < size && charAt(k) != u'>' && charAt(k) != u'=') {
            ++k;
        }
        if (k < size && charAt(k) == u'=') {
            ++withAttrs;
        }
    }
    // Every element may be followed by a text, and the parser adds html, head and body.
    model.nodes.reserve(2 * tags + 8);
    model.texts.reserve(tags + 4);
    model.attrs.reserve(withAttrs + 4);
}

// Numeric references to 128-159 mean the Windows-1252 characters there (&#147; is a left
// quotation mark), as browsers read them; the parser gives the control characters.
void windows1252Controls(QString &text)
{
    static const char16_t table[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    for (QChar &c : text) {
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) {
            c = QChar(table[c.unicode() - 0x80]);
        }
    }
}

// The references that browsers read without their semicolon ("&nbsp|&nbsp"); the parser
// leaves them as they stand.
void bareReferences(QString &text)
{
    static const QRegularExpression re(QStringLiteral("&(nbsp|amp|lt|gt|quot|copy|reg)(?!;)"));
    static const QHash<QString, QChar> chars{{QStringLiteral("nbsp"), QChar(0xA0)}, {QStringLiteral("amp"), u'&'},
                                             {QStringLiteral("lt"), u'<'},           {QStringLiteral("gt"), u'>'},
                                             {QStringLiteral("quot"), u'"'},         {QStringLiteral("copy"), QChar(0xA9)},
                                             {QStringLiteral("reg"), QChar(0xAE)}};
    if (!text.contains(re)) {
        return;
    }
    QString out;
    qsizetype copied = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(copied, m.capturedStart() - copied);
        out += chars.value(m.captured(1));
        copied = m.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    text = out;
}

struct Frame {
    Tag tag;
    int background; // the background behind this element's content
    int colour;     // the colour of its text, inherited
    bool tinyFont;  // its text too small to read, inherited
    bool node;      // false: the element left no node (a span that only carries text)
};

// Receives the parser's events and builds the model.
class StreamBuilder {
public:
    StreamBuilder(PageModel &model, StyleRules rules) : m_model(model), m_builder(model), m_rules(std::move(rules))
    {
        const StyleEffect bare = m_rules.effectFor(QStringLiteral("span"), QString(), QString());
        m_plainSpans = !bare.any();
    }

    void start(const char *name, const char **atts)
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return;
        }
        const QString tagName = QString::fromUtf8(name).toLower();
        const Tag tag = tagFromName(tagName);
        const Attributes attr{atts, tag == Tag::Body ? &m_bodyAttrs : nullptr};
        readHeadElement(tag, tagName, attr);
        if (!isHeadContent(tag, tagName)) {
            leaveHead();
        }
        // A span without attributes, while no rule names spans, only carries its text: it
        // leaves no node, so a page of millions of them costs no more than its text.
        if (tag == Tag::Span && m_plainSpans && (!atts || !atts[0])) {
            Frame f = outer();
            f.tag = tag;
            f.node = false;
            m_frames.append(f);
            return;
        }
        if (tag == Tag::Body && m_bodyOpen) {
            // The body began already, where the head held what belongs to it.
            Frame f = m_bodyFrame;
            f.node = false;
            m_frames.append(f);
            return;
        }
        const Frame f = open(tag, tagName, attr);
        if (tag == Tag::Body) {
            m_bodyOpen = true;
            m_bodyFrame = f;
        }
        if (skipsContent(tag)) {
            m_builder.close();
            m_skipDepth = 1;
            m_inTitle = tag == Tag::Title && !m_haveTitle;
            return;
        }
        m_frames.append(f);
    }

    // The body's attributes as the page's first <body> tag gives them: the parser passes over
    // a <body> that comes after the body has begun, a browser adds its attributes.
    void setBodyAttributes(QHash<QByteArray, QByteArray> attrs) { m_bodyAttrs = std::move(attrs); }

    void end()
    {
        if (m_skipDepth > 0) {
            if (--m_skipDepth == 0 && m_inTitle) {
                m_model.title = m_title.simplified();
                m_title.clear();
                m_inTitle = false;
                m_haveTitle = true;
            }
            return;
        }
        if (m_frames.isEmpty()) {
            return;
        }
        if (m_frames.takeLast().node) {
            m_builder.close();
        }
    }

    void characters(const char *ch, int len)
    {
        if (m_skipDepth > 0) {
            if (m_inTitle && m_skipDepth == 1) {
                m_title += QString::fromUtf8(ch, len);
            }
            return;
        }
        QString text = QString::fromUtf8(ch, len);
        if (memchr(ch, 0xC2, size_t(len))) {
            windows1252Controls(text);
        }
        m_sawAmpersand = m_sawAmpersand || memchr(ch, '&', size_t(len));
        if (!m_bodyOpen && !text.trimmed().isEmpty()) {
            leaveHead();
        }
        // fromUtf8 reserves a character per byte: three times what Chinese text needs.
        text.squeeze();
        m_builder.text(text);
    }

    void finish()
    {
        m_builder.finish();
        // The parser hands such a reference over in pieces: the texts are whole only now.
        if (m_sawAmpersand) {
            for (QString &text : m_model.texts) {
                if (text.contains(u'&')) {
                    bareReferences(text);
                }
            }
        }
    }

private:
    // An element's attributes: the parser's, then (for the body) the first <body> tag's.
    struct Attributes {
        const char **atts;
        const QHash<QByteArray, QByteArray> *extra;

        const char *operator()(const char *key) const
        {
            for (const char **a = atts; a && a[0]; a += 2) {
                if (qstricmp(a[0], key) == 0) {
                    return a[1] ? a[1] : "";
                }
            }
            if (extra) {
                const auto it = extra->constFind(QByteArray(key));
                if (it != extra->cend()) {
                    return it->constData();
                }
            }
            return nullptr;
        }
        QString text(const char *key) const
        {
            const char *v = (*this)(key);
            return v ? QString::fromUtf8(v) : QString();
        }
    };

    Frame outer() const
    {
        return m_frames.isEmpty() ? Frame{Tag::Other, 0xffffff, kNoColour, false, true} : m_frames.last();
    }

    // Opens the element's node and gives the frame its content inherits.
    Frame open(Tag tag, const QString &tagName, const Attributes &attr)
    {
        const Frame out = outer();
        ElementAttrs a;
        a.id = attr.text("id");
        a.className = attr.text("class").simplified();
        a.role = attr.text("role");
        if (tag == Tag::A || tag == Tag::Link) {
            a.href = attr.text("href").trimmed();
            a.rel = attr.text("rel");
        } else if (tag == Tag::Option) {
            // A page chooser's option names its page by its value.
            a.href = attr.text("value").trimmed();
        }
        // Presentational attributes give way to any style rule.
        StyleEffect effect;
        if (tagName == u"font" && attr("color")) {
            effect.colour = parseColour(attr.text("color"));
        }
        if (attr("bgcolor")) {
            effect.background = parseColour(attr.text("bgcolor"));
        }
        effect.mergeFrom(m_rules.effectFor(tagName, a.id, a.className, attr.text("style")));
        quint8 hidden = 0;
        if (effect.hidden() || attr("hidden") || attr.text("aria-hidden").trimmed().toLower() == u"true"
            || (tag == Tag::Input && attr.text("type").toLower() == u"hidden")) {
            hidden |= HiddenByStyle;
        }
        const int ownBackground = effect.background == kNoColour ? out.background : effect.background;
        // A colour set further out counts only while no background comes between.
        const int ownColour = effect.colour != kNoColour ? effect.colour
                                                         : (effect.background == kNoColour ? out.colour : kNoColour);
        if (ownColour >= 0 && sameColour(ownColour, ownBackground)) {
            hidden |= HiddenByColour;
        }
        const bool ownTiny = effect.fontPx >= 0 ? effect.fontPx < 3 : out.tinyFont;
        if (ownTiny) {
            hidden |= HiddenTinyText;
        }
        m_builder.open(tag, hidden, std::move(a));
        return {tag, ownBackground, ownColour, ownTiny, true};
    }

    static bool isHeadContent(Tag tag, const QString &tagName)
    {
        switch (tag) {
        case Tag::Title: case Tag::Meta: case Tag::Link: case Tag::Style: case Tag::Script: case Tag::Noscript:
        case Tag::Template: case Tag::Head: case Tag::Html:
            return true;
        default:
            return tagName == u"base" || tagName == u"basefont" || tagName == u"bgsound";
        }
    }

    // The parser keeps an element it does not know, and all after it, in the head; a browser
    // ends the head there and begins the body. So does the model: the body stays open to
    // the end, and a later <body> only adds its style.
    void leaveHead()
    {
        if (m_frames.isEmpty() || m_frames.last().tag != Tag::Head || !m_frames.last().node) {
            return;
        }
        m_builder.close();
        m_frames.removeLast();
        m_bodyFrame = open(Tag::Body, QStringLiteral("body"), Attributes{nullptr, &m_bodyAttrs});
        // The head's end closes nothing: the body runs on to the end of the page.
        Frame f = m_bodyFrame;
        f.node = false;
        m_frames.append(f);
        m_bodyOpen = true;
    }

    template <typename Attr>
    void readHeadElement(Tag tag, const QString &tagName, const Attr &attr)
    {
        if (tag == Tag::Meta) {
            const char *content = attr("content");
            const char *key = attr("name");
            if (!key || !*key) {
                key = attr("property");
            }
            if (!key || !*key) {
                key = attr("itemprop");
            }
            if (content && key && *key) {
                m_model.meta.append({QString::fromUtf8(key).trimmed().toLower(), QString::fromUtf8(content).simplified()});
            }
        } else if (tag == Tag::Other && !m_haveBase && tagName == u"base") {
            if (const char *href = attr("href")) {
                m_model.baseHref = QString::fromUtf8(href).trimmed();
                m_haveBase = true;
            }
        }
    }

    PageModel &m_model;
    PageModelBuilder m_builder;
    StyleRules m_rules;
    QList<Frame> m_frames;
    bool m_plainSpans = true;
    bool m_bodyOpen = false;
    bool m_sawAmpersand = false;
    int m_skipDepth = 0;
    bool m_inTitle = false;
    bool m_haveTitle = false;
    bool m_haveBase = false;
    QString m_title;
    QHash<QByteArray, QByteArray> m_bodyAttrs;
    Frame m_bodyFrame{Tag::Body, 0xffffff, kNoColour, false, false};
};

StreamBuilder *builderOf(void *ctx)
{
    return static_cast<StreamBuilder *>(static_cast<htmlParserCtxtPtr>(ctx)->_private);
}

void onStart(void *ctx, const xmlChar *name, const xmlChar **atts)
{
    builderOf(ctx)->start(reinterpret_cast<const char *>(name), reinterpret_cast<const char **>(atts));
}

void onEnd(void *ctx, const xmlChar *)
{
    builderOf(ctx)->end();
}

void onCharacters(void *ctx, const xmlChar *ch, int len)
{
    builderOf(ctx)->characters(reinterpret_cast<const char *>(ch), len);
}

// Script and style content: never text, and the style sheets were read beforehand.
void onRawText(void *, const xmlChar *, int) {}

struct ParserDeleter {
    void operator()(htmlParserCtxtPtr p) const { htmlFreeParserCtxt(p); }
};

// Parses UTF-8 handed over piece by piece.
class Parser {
public:
    Parser(PageModel &model, StyleRules rules) : m_builder(model, std::move(rules))
    {
        htmlSAXHandler sax{};
        sax.startElement = onStart;
        sax.endElement = onEnd;
        sax.characters = onCharacters;
        sax.ignorableWhitespace = onCharacters;
        sax.cdataBlock = onRawText;
        m_ctx.reset(htmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8));
        if (m_ctx) {
            // The bytes are UTF-8 already: a <meta charset> must not switch the decoder.
            htmlCtxtUseOptions(m_ctx.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING
                                                | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC
                                                | XML_PARSE_HUGE);
            m_ctx->_private = &m_builder;
            // The callbacks get the parser as their context, so that they find the builder.
            m_ctx->userData = m_ctx.get();
        }
    }

    void setBodyAttributes(QHash<QByteArray, QByteArray> attrs) { m_builder.setBodyAttributes(std::move(attrs)); }

    void feed(const QString &piece)
    {
        if (!m_ctx || piece.isEmpty()) {
            return;
        }
        // toUtf8 turns lone surrogates into U+FFFD, so the parser always gets valid UTF-8.
        m_pending += piece.toUtf8();
        // The push parser loses its place when a comment or tag is cut between two pieces:
        // each piece ends before the last tag it holds, which starts the next one.
        const qsizetype cut = m_pending.lastIndexOf('<');
        if (cut <= 0) {
            parse(m_pending.size());
        } else {
            parse(cut);
        }
    }

    void finish()
    {
        if (m_ctx) {
            parse(m_pending.size());
            htmlParseChunk(m_ctx.get(), nullptr, 0, 1);
        }
        m_builder.finish();
    }

private:
    void parse(qsizetype n)
    {
        if (n > 0) {
            htmlParseChunk(m_ctx.get(), m_pending.constData(), int(n), 0);
            m_pending.remove(0, n);
        }
        // The HTML push parser keeps all it was given; what it has read goes, so its buffer
        // stays the size of a piece.
        if (m_ctx->input) {
            xmlParserInputShrink(m_ctx->input);
        }
    }

    StreamBuilder m_builder;
    std::unique_ptr<xmlParserCtxt, ParserDeleter> m_ctx;
    QByteArray m_pending;
};

StyleRules rulesFrom(const QString &css)
{
    StyleRules rules;
    rules.addStyleSheet(css);
    return rules;
}

PageModel build(QStringView html, const QString &url)
{
    PageModel model;
    model.url = url;
    if (html.startsWith(QChar(0xFEFF))) {
        html = html.mid(1);
    }
    const Prescan pre = prescan(
        html.size(), [html](qsizetype i) { return html[i].unicode(); },
        [html](qsizetype from, qsizetype n) { return html.mid(from, n).toString(); });
    reserveFor(model, html.size(), [html](qsizetype i) { return html[i].unicode(); });
    Parser parser(model, rulesFrom(pre.css));
    parser.setBodyAttributes(attributesOf(pre.bodyTag));
    qsizetype at = 0;
    while (at < html.size()) {
        qsizetype n = qMin<qsizetype>(kChunkBytes / 2, html.size() - at);
        // A surrogate pair stays whole.
        if (at + n < html.size() && html[at + n - 1].isHighSurrogate()) {
            ++n;
        }
        parser.feed(html.mid(at, n).toString());
        at += n;
    }
    parser.finish();
    return model;
}

} // namespace

PageModel modelFromHtml(const QByteArray &bytes, const QString &url)
{
    const QByteArray codec = detectCharset(bytes, {}).codec;
    QStringDecoder probe(codec.constData(), QStringDecoder::Flag::Stateless);
    // Charsets whose markup is not ASCII (UTF-16, UTF-32) are decoded whole first.
    if (!probe.isValid() || QString(probe.decode(QByteArrayView("<a\n"))) != u"<a\n") {
        return build(decodePage(bytes), url);
    }
    const Prescan pre = prescan(
        bytes.size(), [&bytes](qsizetype i) { return char16_t(uchar(bytes[i])); },
        [&](qsizetype from, qsizetype n) { return decodeWhole(QByteArrayView(bytes).sliced(from, n), codec.constData()); });
    PageModel model;
    model.url = url;
    reserveFor(model, bytes.size(), [&bytes](qsizetype i) { return char16_t(uchar(bytes[i])); });
    Parser parser(model, rulesFrom(pre.css));
    parser.setBodyAttributes(attributesOf(pre.bodyTag));
    QStringDecoder decoder(codec.constData());
    bool first = true;
    for (qsizetype at = 0; at < bytes.size(); at += kChunkBytes) {
        QString piece = decoder.decode(QByteArrayView(bytes).sliced(at, qMin(kChunkBytes, bytes.size() - at)));
        if (first && piece.startsWith(QChar(0xFEFF))) {
            piece.remove(0, 1);
        }
        first = first && piece.isEmpty();
        parser.feed(piece);
    }
    // A multi-byte sequence cut off at the end is kept in the decoder's state: a line break
    // after it closes it and shows the cut as a replacement character.
    QString rest = decoder.decode(QByteArrayView("\n"));
    if (rest.endsWith(u'\n')) {
        rest.chop(1);
    }
    parser.feed(rest);
    parser.finish();
    return model;
}

PageModel modelFromHtml(const QString &html, const QString &url)
{
    return build(html, url);
}

} // namespace common::extract
