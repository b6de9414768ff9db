#pragma once

#include "local_http_server.h"

#include <QStringEncoder>
#include <QStringList>

// A small serialised novel as a GBK site (meta charset gb2312): chapter pages with start and
// end markers "本章开始" / "本章结束", white junk characters in font elements, and next-page
// links named "下一页".
namespace novel_site {

inline QByteArray gbk(const QString &s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}

struct Chapter {
    QString path;     // "/book/1.html"
    QString title;    // the page title and so the file name
    QStringList lines; // the article's lines
    QString next;     // the next-page link's href, "" for none
    QString junkTag = QStringLiteral("font"); // the element hiding the junk character
    QString junk = QStringLiteral("乱");
};

// The page of a chapter: a header, the marked article with a junk font element in every
// line, the navigation links.
inline QString chapterHtml(const Chapter &c)
{
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                                  "<title>%1</title></head><body><div class=\"head\">小说网 首页 排行</div>"
                                  "<div id=\"content\">本章开始<br>")
                       .arg(c.title);
    for (const QString &line : c.lines) {
        const qsizetype half = line.size() / 2;
        html += line.left(half) + QStringLiteral("<%1 style=\"color:#fff\">%2</%1>").arg(c.junkTag, c.junk) + line.mid(half)
            + QStringLiteral("<br>");
    }
    html += QStringLiteral("本章结束</div><div class=\"nav\"><a href=\"/book/index.html\">目录</a> ");
    if (!c.next.isEmpty()) {
        html += QStringLiteral("<a href=\"%1\">下一页</a>").arg(c.next);
    }
    html += QStringLiteral("</div></body></html>");
    return html;
}

inline void serve(LocalHttpServer &server, const Chapter &c)
{
    server.page(c.path, gbk(chapterHtml(c)), "text/html");
}

} // namespace novel_site

namespace novel_site {

// A serial of count chapters "/serial/c<i>.html" titled "第<i>章" (each line names its chapter,
// each page links the next), and a table of contents "/serial/index.html" listing the first
// listed of them. serveToc again with a larger number adds chapters to the contents.
inline QString serialPath(int i) { return QStringLiteral("/serial/c%1.html").arg(i); }
inline QString serialTitle(int i) { return QStringLiteral("第%1章").arg(i); }

inline void serveSerialChapter(LocalHttpServer &server, int i, int count)
{
    serve(server, {serialPath(i), serialTitle(i),
                   {QStringLiteral("第%1章的第一行。").arg(i), QStringLiteral("第%1章的第二行，雪落无声。").arg(i)},
                   i < count ? serialPath(i + 1) : QString()});
}

inline void serveSerialToc(LocalHttpServer &server, int listed)
{
    QString html = QStringLiteral("<html><head><meta charset=\"gb2312\"><title>目录</title></head><body>"
                                  "<a href=\"/\">首页</a><ul>");
    for (int i = 1; i <= listed; ++i) {
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(serialPath(i), serialTitle(i));
    }
    html += QStringLiteral("</ul></body></html>");
    server.page(QStringLiteral("/serial/index.html"), gbk(html), "text/html");
}

inline void serveSerial(LocalHttpServer &server, int count, int listed = -1)
{
    for (int i = 1; i <= count; ++i) {
        serveSerialChapter(server, i, count);
    }
    serveSerialToc(server, listed < 0 ? count : listed);
}

} // namespace novel_site
