/*
 * Picks a page's main text by density scoring. DensityScorer settles the punctuation class once
 * from the body, then each step takes one block. The block is filtered by isCandidate, counted by
 * measure and checked by isAccepted; scoreElement then turns it into a record string, which goes
 * to the record list and, with the element's text, into the candidate log. bestCandidateText sorts
 * the records, takes the greatest and cuts its text back out of the log.
 */
#include "extractor/core/scoring.h"

#include "common/text/text_tools.h"

#include <algorithm>
#include <cmath>

namespace tendril::core {

namespace {

constexpr QStringView kSeparator = u"------------------------------------------------------------";
static_assert(kSeparator.size() == 60);

qsizetype countOf(const QString &haystack, QStringView needle) { return haystack.count(needle); }

// Only the half-width space counts here, unlike the reflow tools.
QStringView trimHalfWidth(QStringView s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s[a] == QChar(u' ')) {
        ++a;
    }
    while (b > a && s[b - 1] == QChar(u' ')) {
        --b;
    }
    return s.mid(a, b - a);
}

} // namespace

PunctuationClass punctuationClassOf(const QString &bodyText)
{
    // Both U+FF0C and U+3002 must appear; a page with only full-width commas falls through to the
    // half-width or paragraph count.
    if (bodyText.contains(QChar(0xFF0C)) && bodyText.contains(QChar(0x3002))) {
        return PunctuationClass::FullWidth;
    }
    if (bodyText.contains(QChar(u','))) {
        return PunctuationClass::HalfWidth;
    }
    return PunctuationClass::Paragraphs;
}

ElementMeasures measure(const common::ElementInfo &element, PunctuationClass punctuation)
{
    ElementMeasures m;
    m.tag = element.tagName;
    m.tags = countOf(element.innerHTML, u">");
    m.textLength = element.innerText.size();
    const qsizetype dashes = countOf(element.innerText, u"-");
    // Half of an odd count is x.5, which goes to the even neighbour.
    m.hyphens = dashes / 2 + ((dashes % 2 == 1 && (dashes / 2) % 2 == 1) ? 1 : 0);
    m.links = countOf(element.innerHTML, u"<a");
    switch (punctuation) {
    case PunctuationClass::FullWidth:
        m.punctuation = element.innerText.count(QChar(0xFF0C)) + element.innerText.count(QChar(0x3002));
        break;
    case PunctuationClass::HalfWidth:
        m.punctuation = element.innerText.count(QChar(u',')) + element.innerText.count(QChar(u'.'));
        break;
    case PunctuationClass::Paragraphs:
        // QString::count is case-sensitive here, so only upper-case "</P>" is counted.
        m.punctuation = countOf(element.innerHTML, u"</P>");
        break;
    }
    return m;
}

bool isCandidate(const common::ElementInfo &element)
{
    const QString tag = element.tagName.toLower();
    if (tag != u"td" && tag != u"div") {
        return false;
    }
    return trimHalfWidth(element.innerText).size() > 50;
}

bool isAccepted(const ElementMeasures &m)
{
    // All five limits must hold; 19 dashes already fail, since 9.5 rounds to 10, which keeps an
    // accepted text under 20 dashes.
    return m.textLength > 100 && m.punctuation > 5 && m.tags > 10 && m.hyphens < 10 && m.links < 5;
}

std::optional<double> roundedRatio(qint64 numerator, qint64 denominator)
{
    if (denominator == 0) {
        return std::nullopt;
    }
    // Flipping a negative denominator leaves only a negative numerator for the remainder fix
    // below.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Exact integer arithmetic, so that "an exact half" means exactly that.
    const qint64 scaled = numerator * 10000;
    qint64 q = scaled / denominator;
    qint64 r = scaled % denominator;
    // Division truncates toward zero; for a negative result q and r are moved to floor form, with
    // 0 <= r < denominator, before rounding.
    if (r < 0) {
        r += denominator;
        --q;
    }
    // Example: 5/20000 gives q 2, r 10000, an exact half with q even, so 0.0002; 15/20000 gives q
    // 7, odd, so 0.0008.
    if (2 * r > denominator || (2 * r == denominator && (q % 2 != 0))) {
        ++q;
    }
    return double(q) / 10000.0;
}

QString formatNumber(double value)
{
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    QString s = QString::number(value, 'g', 15);
    if (!s.contains(QChar(u'e'))) {
        return s;
    }
    // Plain positional form for very large or very small values.
    const int exponent = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
    s = QString::number(value, 'f', std::max(0, 14 - exponent));
    if (s.contains(QChar(u'.'))) {
        while (s.endsWith(QChar(u'0'))) {
            s.chop(1);
        }
        if (s.endsWith(QChar(u'.'))) {
            s.chop(1);
        }
    }
    return s;
}

QString ScoreRecord::text() const
{
    // The score comes first because records are ranked by comparing these strings.
    return formatNumber(score) + QChar(u'|') + formatNumber(density) + QChar(u'|') + formatNumber(share) + QChar(u'|') +
           tag;
}

std::optional<ScoreRecord> scoreElement(const ElementMeasures &m, qsizetype bodyLength)
{
    const auto density = roundedRatio(m.textLength, m.tags);
    const auto share = roundedRatio(m.punctuation, bodyLength);
    if (!density || !share) {
        return std::nullopt;
    }
    ScoreRecord r;
    r.density = *density;
    r.share = *share;
    // Example: 2000 characters over 100 tags give density 20, and 50 marks in a 1000-character
    // body give share 0.05, so the score is 10000 + 200 + 500 = 10700.
    r.score = 10000.0 + 10.0 * r.density + 10000.0 * r.share;
    r.tag = m.tag;
    return r;
}

QString candidateLogEntry(const QString &record, const QString &innerText)
{
    QString e;
    e.reserve(record.size() + innerText.size() + 70);
    e += record;
    e += QChar(u':');
    e += common::kCrLf;
    e += innerText;
    e += common::kCrLf;
    e += kSeparator;
    e += common::kCrLf;
    return e;
}

QString bestCandidateText(QStringList records, const QString &candidateLog)
{
    if (records.isEmpty()) {
        return {};
    }
    // Ordinal comparison of the record texts; equal records are the same text, so the
    // choice between them is made by the log search below (document order).
    std::sort(records.begin(), records.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    // The ":" keeps "10700|20|0.05|div" from matching a longer record that begins with it.
    const QString head = records.last() + QChar(u':');
    // Entries start at the beginning of the log or right behind a separator line; an
    // accepted text holds fewer than 20 "-", so a separator line never occurs inside one.
    const QString boundary = kSeparator.toString() + common::kCrLf.toString();
    qsizetype entry = 0;
    while (entry >= 0 && entry < candidateLog.size()) {
        if (QStringView(candidateLog).mid(entry).startsWith(head)) {
            const qsizetype from = entry + head.size();
            const qsizetype sep = candidateLog.indexOf(boundary, from);
            return sep < 0 ? candidateLog.mid(from) : candidateLog.mid(from, sep - from);
        }
        const qsizetype next = candidateLog.indexOf(boundary, entry);
        entry = next < 0 ? -1 : next + boundary.size();
    }
    return {};
}

QString progressCaption(const QString &title, qsizetype i, qsizetype n)
{
    const auto ratio = roundedRatio(i, n);
    // A zero count shows 0%; i 1 of n 3 shows 33.33%.
    return title + QStringLiteral(" - 正在处理中 ") + formatNumber(ratio.value_or(0) * 100.0) + QChar(u'%');
}

DensityScorer::DensityScorer(const QString &bodyText, QList<common::ElementInfo> blocks)
    : m_blocks(std::move(blocks)), m_class(punctuationClassOf(bodyText)), m_bodyLength(bodyText.size())
{
}

bool DensityScorer::step()
{
    if (atEnd()) {
        return false;
    }
    // m_next advances for skipped elements too, so position() counts every element seen.
    const common::ElementInfo &e = m_blocks.at(m_next++);
    if (!isCandidate(e)) {
        return false;
    }
    const ElementMeasures m = measure(e, m_class);
    if (!isAccepted(m)) {
        return true;
    }
    // Record and log entry are added together, so each record has its entry in the log.
    if (const auto record = scoreElement(m, m_bodyLength)) {
        const QString text = record->text();
        m_records.append(text);
        m_log += candidateLogEntry(text, e.innerText);
    }
    return true;
}

} // namespace tendril::core
