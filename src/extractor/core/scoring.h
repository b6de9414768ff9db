#pragma once

#include "common/web/web_view.h"

#include <QList>
#include <QString>

#include <optional>

// Density scoring: every td and div of a page is measured, those that look like running text
// get a score record, and the text of the best record is the page's main text.
namespace tendril::core {

// How punctuation is counted on a page, decided once from the body's text.
enum class PunctuationClass {
    FullWidth, // the body holds both "，" and "。": count those two
    HalfWidth, // otherwise the body holds ",": count "," and "."
    Paragraphs // otherwise: count "</P>" in the element's HTML
};

PunctuationClass punctuationClassOf(const QString &bodyText);

struct ElementMeasures {
    QString tag;
    qsizetype tags = 0;        // ">" in innerHTML
    qsizetype textLength = 0;  // innerText, UTF-16 units
    qsizetype hyphens = 0;     // "-" in innerText, halved, ties to even
    qsizetype links = 0;       // "<a" in innerHTML
    qsizetype punctuation = 0; // by the page's class
};

ElementMeasures measure(const common::ElementInfo &element, PunctuationClass punctuation);

// A td or div whose text, without half-width spaces at its ends, is longer than 50.
bool isCandidate(const common::ElementInfo &element);
bool isAccepted(const ElementMeasures &m);

// numerator / denominator rounded to 4 decimals, an exact half to the even digit; nullopt
// when the denominator is 0.
std::optional<double> roundedRatio(qint64 numerator, qint64 denominator);

// Decimal with "." and at most 15 significant digits, without trailing zeros or point.
QString formatNumber(double value);

struct ScoreRecord {
    double score = 0;
    double density = 0;
    double share = 0;
    QString tag;
    QString text() const; // "score|density|share|tag"
};

// The record of an accepted element; nullopt when a ratio cannot be taken.
std::optional<ScoreRecord> scoreElement(const ElementMeasures &m, qsizetype bodyLength);

// One entry of the candidate log: record ":" CR LF innerText CR LF 60 "-" CR LF.
QString candidateLogEntry(const QString &record, const QString &innerText);

// The text behind the best record in the log: CR LF, the element's innerText, CR LF; "" when
// there are no records.
QString bestCandidateText(QStringList records, const QString &candidateLog);

// The progress caption of element i of n.
QString progressCaption(const QString &title, qsizetype i, qsizetype n);

// Scores a page's blocks one at a time, so that the caller can yield between them.
class DensityScorer {
public:
    DensityScorer(const QString &bodyText, QList<common::ElementInfo> blocks);

    qsizetype count() const { return m_blocks.size(); }
    qsizetype position() const { return m_next; }
    bool atEnd() const { return m_next >= m_blocks.size(); }
    // Handles the next element; true when it was a candidate (measured).
    bool step();

    const QStringList &records() const { return m_records; }
    const QString &candidateLog() const { return m_log; }
    QString result() const { return bestCandidateText(m_records, m_log); }

private:
    QList<common::ElementInfo> m_blocks;
    PunctuationClass m_class;
    qsizetype m_bodyLength;
    qsizetype m_next = 0;
    QStringList m_records;
    QString m_log;
};

} // namespace tendril::core
