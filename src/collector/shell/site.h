#pragma once

#include <QString>

// The maker's web site and mail address, in one place. The host is a placeholder until the
// project has a site of its own.
namespace quillmoss::shell::site {

inline QString host() { return QStringLiteral("https://quillmoss.example"); }
inline QString page(const QString &path) { return host() + path; }

inline QString rootPage() { return host() + QStringLiteral("/"); }
inline QString homePage() { return page(QStringLiteral("/xs.htm")); }
inline QString forumPage() { return page(QStringLiteral("/bbs/default.asp")); }
inline QString helpPage() { return page(QStringLiteral("/qmshelp.htm")); }
inline QString mailAddress() { return QStringLiteral("author@quillmoss.example"); }
// The web search engine the browse menu opens.
inline QString searchPage() { return QStringLiteral("https://www.baidu.com/"); }

} // namespace quillmoss::shell::site
