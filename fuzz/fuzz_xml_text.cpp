// Text escaped for XML and XHTML: any input, read both as UTF-8 and as raw UTF-16 (which may
// hold unpaired surrogates). The escaped text, placed in element content and in a double- and
// a single-quoted attribute, is well-formed XML 1.0 with no character that XML forbids, and a
// parser gives back the input less the characters XML cannot hold.

#include "collector/book/xml_text.h"
#include "fuzz_check.h"

#include <QXmlStreamReader>

#include <cstring>

using namespace quillmoss::book;

namespace {

bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The input as XML can hold it: forbidden characters and unpaired surrogates left out.
QString holdable(const QString &in)
{
    QString out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in.at(i);
        if (c.isHighSurrogate() && i + 1 < in.size() && in.at(i + 1).isLowSurrogate()) {
            out += c;
            out += in.at(++i);
        } else if (!c.isSurrogate() && xmlChar(c.unicode())) {
            out += c;
        }
    }
    return out;
}

// What a parser reports for text with raw line breaks: CR LF and a lone CR become LF; in an
// attribute every tab and line break then becomes a space.
QString parsedContent(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QString parsedAttribute(QString s)
{
    s = parsedContent(s);
    s.replace(u'\n', u' ');
    s.replace(u'\t', u' ');
    return s;
}

void check(const QString &input)
{
    const QString escaped = xmlEscape(input);
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c.isHighSurrogate()) {
            FUZZ_CHECK(i + 1 < escaped.size() && escaped.at(i + 1).isLowSurrogate(), "an unpaired high surrogate");
            ++i;
            continue;
        }
        FUZZ_CHECK(!c.isSurrogate(), "an unpaired low surrogate");
        FUZZ_CHECK(xmlChar(c.unicode()), "a character XML 1.0 forbids");
        FUZZ_CHECK(c != u'<' && c != u'>' && c != u'"' && c != u'\'', "markup left unescaped");
    }

    const QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"") + escaped
        + QStringLiteral("\" b='") + escaped + QStringLiteral("'>") + escaped + QStringLiteral("</r>");
    QXmlStreamReader xml(doc.toUtf8());
    QString content;
    QString a;
    QString b;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            FUZZ_CHECK(xml.name() == u"r", "an element that the text made");
            FUZZ_CHECK(xml.attributes().size() == 2, "attributes that the text made");
            a = xml.attributes().value(QStringLiteral("a")).toString();
            b = xml.attributes().value(QStringLiteral("b")).toString();
        } else if (t == QXmlStreamReader::Characters) {
            content += xml.text();
        } else if (t == QXmlStreamReader::EntityReference) {
            FUZZ_CHECK(false, "an entity XML does not know");
        }
    }
    FUZZ_CHECK(!xml.hasError(), "the escaped text is not well-formed XML");
    const QString kept = holdable(input);
    FUZZ_CHECK(content == parsedContent(kept), "element content does not read back as the input");
    FUZZ_CHECK(a == parsedAttribute(kept) && b == a, "an attribute does not read back as the input");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check(fuzz::text(data, size));
    QString utf16(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), data, size / 2 * 2); // the input need not be aligned for char16_t
    check(utf16);
    return 0;
}
