#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

// Regular expressions written in the ECMAScript syntax, run on QRegularExpression (PCRE2),
// and the ECMAScript "$" references of a replacement text.
namespace quillmoss::text {

struct EcmaFlags {
    bool ignoreCase = false;
    bool multiLine = false;
};

// The pattern rewritten where ECMAScript and PCRE2 read the same text differently ("$" at
// the end without multi-line, "\uHHHH", "[^]", "[]", CR LF as a line end), with the flags.
QRegularExpression ecmaRegExp(const QString &pattern, EcmaFlags flags);

// The replacement with $$, $&, $`, $', $n, $nn and $<name> expanded for one match.
QString expandReplacement(QStringView replacement, const QRegularExpressionMatch &match, QStringView subject);

// subject with the first match (or every match when global) replaced.
QString ecmaReplace(const QString &subject, const QRegularExpression &re, QStringView replacement, bool global);

} // namespace quillmoss::text
