#pragma once

#include <QString>
#include <QStringView>

// Text placed into XML and XHTML documents: nothing from a chapter may become markup.
namespace quillmoss::book {

// The text with & < > " ' as character references and every character that XML 1.0 does not
// allow (control characters other than tab and line breaks, unpaired surrogates, U+FFFE and
// U+FFFF) left out. Safe in element content and in double- or single-quoted attributes.
QString xmlEscape(QStringView text);

} // namespace quillmoss::book
