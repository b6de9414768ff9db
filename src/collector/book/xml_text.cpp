/*
 * Escapes the five markup characters and drops characters XML 1.0 forbids, walking the text one
 * UTF-16 unit at a time.
 */
#include "collector/book/xml_text.h"

namespace quillmoss::book {

QString xmlEscape(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&': out += u"&amp;"; continue;
        case u'<': out += u"&lt;"; continue;
        case u'>': out += u"&gt;"; continue;
        case u'"': out += u"&quot;"; continue;
        case u'\'': out += u"&#39;"; continue;
        default: break;
        }
        // C0 control characters other than tab, LF and CR are dropped.
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF) {
            continue;
        }
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out += QChar(c);
                out += text[++i];
            }
            continue;
        }
        if (QChar::isLowSurrogate(c)) {
            continue;
        }
        out += QChar(c);
    }
    return out;
}

} // namespace quillmoss::book
