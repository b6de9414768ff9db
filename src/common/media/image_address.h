#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

// The real address of a picture on a page that loads its pictures lazily: a placeholder in
// src and the picture in srcset or in a data attribute.
namespace common {

// The data attributes lazy loaders keep the real address in, in the order they are trusted.
inline constexpr const char *kLazyImageAttributes[] = {"data-src", "data-original", "data-lazy-src", "data-url",
                                                       "lazy-src"};

// The largest candidate of a srcset value (by its width descriptor, else its density); "" for
// none.
QString largestSrcsetCandidate(const QString &srcset);

// The picture's address from its attributes (names in lower case): the largest srcset
// candidate, else the first lazy attribute that holds a real address (not "data:"), else src;
// made absolute against base. "" when none.
QString pictureAddress(const QHash<QString, QString> &attributes, const QUrl &base);

// The attributes of the first <img> element of an HTML fragment (names in lower case, entity
// &amp; resolved); empty when there is none.
QHash<QString, QString> firstImageAttributes(const QString &html);

// What a drop of a picture from a web page fetches: the real address of the dragged <img>
// (made absolute against the dropped address) when the drop carries its HTML and that
// address is a web address, else the dropped text.
QString droppedPictureAddress(const QString &text, const QString &html);

} // namespace common
