// HTML parsing and main-text extraction: any bytes as a page. The extraction finishes (the
// run's time-out catches a page that takes too long), its text is clean lines joined by CR LF
// with nothing a UTF-8 file cannot hold, its next links are absolute addresses (none is empty), and text that
// the page hides never reaches it. The hidden parts are put in front of the fuzzed bytes, so
// that nothing in those bytes can reopen them.

#include "common/extract/html_model.h"
#include "common/extract/main_text.h"
#include "fuzz_check.h"

#include <QUrl>

using namespace common::extract;

namespace {

const QString kUrl = QStringLiteral("https://book.example/novel/12/345.html");

// A text holds only what encodes to UTF-8 and back: no unpaired surrogate, no NUL.
bool cleanUnicode(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || c.isNull()) {
            return false;
        }
    }
    return QString::fromUtf8(s.toUtf8()) == s;
}

void checkResult(const MainText &r)
{
    FUZZ_CHECK(cleanUnicode(r.text) && cleanUnicode(r.title), "text or title not valid Unicode");
    FUZZ_CHECK(r.title == r.title.trimmed(), "title with blanks at its ends");
    if (!r.text.isEmpty()) {
        for (QStringView line : QStringView(r.text).split(u"\r\n")) {
            FUZZ_CHECK(!line.isEmpty(), "an empty line in the text");
            FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'), "a line break inside a line");
            FUZZ_CHECK(!line.front().isSpace() && !line.back().isSpace(), "a line with blanks at its ends");
        }
    }
    for (const NextLink &l : r.nextLinks) {
        FUZZ_CHECK(cleanUnicode(l.url) && cleanUnicode(l.text), "next link not valid Unicode");
        const QUrl u(l.url);
        FUZZ_CHECK(u.isValid() && !u.isRelative(), "a next link that is not an absolute address");
    }
}

// Hidden text in front of the fuzzed page: a display:none block, a hidden element, a script
// and a style sheet. Their text is the marker given.
QByteArray withHiddenParts(const QByteArray &page, const QByteArray &marker)
{
    return "<!DOCTYPE html><html><head><title>t</title></head><body>"
           "<div style=\"display:none\"><p>" + marker + " a</p><h1>" + marker + " b</h1></div>"
           "<p hidden>" + marker + " c</p>"
           "<div aria-hidden=\"true\">" + marker + " d</div>"
           "<script>var x = '" + marker + " e';</script>"
           "<style>.y{content:'" + marker + " f'}</style>"
           + page;
}

bool leaks(const MainText &r, const QByteArray &marker)
{
    const QString m = QString::fromLatin1(marker);
    if (r.text.contains(m, Qt::CaseInsensitive)) {
        return true;
    }
    for (const NextLink &l : r.nextLinks) {
        if (l.text.contains(m, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray page = fuzz::bytes(data, size);

    // The last byte's low bit picks one of two runs, so that each input costs one extraction.
    if (size == 0 || (data[size - 1] & 1) == 0) {
        // The page alone, in whatever charset it declares or starts with.
        const PageModel model = modelFromHtml(page, kUrl);
        checkResult(extractMainText(model));
        for (qsizetype i = 0; i < model.nodes.size(); ++i) {
            const PageNode &n = model.nodes.at(i);
            FUZZ_CHECK(n.parent < i && n.end > i && n.end <= model.nodes.size(), "a node outside its parent");
            FUZZ_CHECK(n.parent < 0 || n.end <= model.nodes.at(n.parent).end, "a subtree past its parent's end");
        }
        return 0;
    }

    // Behind hidden parts. A marker in the text may be one the page wrote itself (the fuzzer
    // learns the marker); then the same page behind another marker must not show that one.
    const QByteArray marker("qmHiddenMarker");
    const MainText h = extractMainText(withHiddenParts(page, marker), kUrl);
    checkResult(h);
    if (leaks(h, marker)) {
        const QByteArray other("qmConcealedWord");
        FUZZ_CHECK(!leaks(extractMainText(withHiddenParts(page, other), kUrl), other), "hidden text in the main text");
    }
    return 0;
}
