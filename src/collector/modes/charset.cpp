/*
 * Decodes five-digit decimal character references in one left-to-right pass and copies every other
 * character unchanged.
 */
#include "collector/modes/charset.h"

namespace quillmoss::modes {

QString ascii2gbk(const QString &asctxt)
{
    QString out;
    out.reserve(asctxt.size());
    const qsizetype n = asctxt.size();
    qsizetype p = 0;
    while (p < n) {
        const QChar c = asctxt[p];
        // The test on p + 7 < n keeps the ';' index inside the string: a reference is exactly
        // eight characters, "&#", five digits and ";".
        if (c == u'&' && p + 7 < n && asctxt[p + 1] == u'#' && asctxt[p + 7] == u';') {
            char32_t code = 0;
            bool digits = true;
            for (qsizetype i = p + 2; i <= p + 6; ++i) {
                const char16_t d = asctxt[i].unicode();
                if (d < u'0' || d > u'9') {
                    digits = false;
                    break;
                }
                // Example: "&#20013;" builds code as 2, 20, 200, 2001, 20013.
                code = code * 10 + (d - u'0');
            }
            // Five digits reach past U+FFFF: those name characters outside the basic plane.
            if (digits && code > 0 && !(code >= 0xD800 && code <= 0xDFFF)) {
                out += QString::fromUcs4(&code, 1);
                p += 8;
                continue;
            }
        }
        // Also reached when a candidate fails: only the "&" is consumed, and the characters after
        // it are scanned again as ordinary text.
        out += c;
        ++p;
    }
    return out;
}

} // namespace quillmoss::modes
