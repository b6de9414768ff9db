// Wildcard patterns: any text as "pattern NUL text". The matcher agrees with a plain dynamic
// programming match over the same rules, and its single pass with one star to go back to
// bounds the work by pattern length times text length: libFuzzer's time-out catches any
// input that escapes that bound.

#include "common/text/wildcard.h"
#include "fuzz_check.h"

#include <vector>

namespace {

// One pattern element: a run, or a test on one character. Parsed here afresh from the
// documented rules, not from the matcher's own tokens.
struct Element {
    bool run = false;
    std::vector<std::pair<char16_t, char16_t>> ranges; // empty with !run: any character
    bool negated = false;
};

bool parse(const QString &p, std::vector<Element> &out)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = p[i].unicode();
        Element e;
        if (c == u'*') {
            e.run = true;
        } else if (c == u'?') {
        } else if (c == u'#') {
            e.ranges.push_back({u'0', u'9'});
        } else if (c == u'[') {
            qsizetype j = i + 1;
            while (j < p.size() && p[j] != u']') {
                ++j;
            }
            if (j == p.size()) {
                return false;
            }
            QString list = p.mid(i + 1, j - i - 1);
            if (list.startsWith(u'!')) {
                e.negated = true;
                list.remove(0, 1);
            }
            if (list.isEmpty()) {
                return false;
            }
            for (qsizetype k = 0; k < list.size(); ++k) {
                if (k + 2 < list.size() && list[k + 1] == u'-') {
                    if (list[k + 2] < list[k]) {
                        return false;
                    }
                    e.ranges.push_back({list[k].unicode(), list[k + 2].unicode()});
                    k += 2;
                } else {
                    e.ranges.push_back({list[k].unicode(), list[k].unicode()});
                }
            }
            i = j;
        } else {
            e.ranges.push_back({c, c});
        }
        out.push_back(e);
    }
    return true;
}

bool takes(const Element &e, char16_t c)
{
    if (e.ranges.empty()) {
        return true;
    }
    bool in = false;
    for (const auto &[from, to] : e.ranges) {
        in = in || (c >= from && c <= to);
    }
    return in != e.negated;
}

bool referenceMatch(const QString &pattern, const QString &text)
{
    std::vector<Element> el;
    if (!parse(pattern, el)) {
        return false;
    }
    // can[j]: the first i elements match the first j characters.
    const size_t n = size_t(text.size());
    std::vector<char> can(n + 1, 0);
    can[0] = 1;
    for (const Element &e : el) {
        std::vector<char> next(n + 1, 0);
        for (size_t j = 0; j <= n; ++j) {
            if (e.run) {
                next[j] = can[j] || (j > 0 && next[j - 1]);
            } else {
                next[j] = j > 0 && can[j - 1] && takes(e, text[qsizetype(j - 1)].unicode());
            }
        }
        can.swap(next);
    }
    return can[n];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzz::text(data, size);
    const qsizetype cut = input.indexOf(QChar(0));
    const QString pattern = cut < 0 ? input : input.left(cut);
    const QString text = cut < 0 ? QString() : input.mid(cut + 1);

    const common::WildcardPattern compiled(pattern);
    const bool got = compiled.matches(text);
    FUZZ_CHECK(got == referenceMatch(pattern, text), "the matcher disagrees with the reference");
    FUZZ_CHECK(got == common::wildcardMatch(pattern, text), "one-off and compiled matches differ");
    FUZZ_CHECK(compiled.isValid() || !got, "an invalid pattern matched");
    return 0;
}
