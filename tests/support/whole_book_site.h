#pragma once

#include "local_http_server.h"

#include <QList>
#include <QString>
#include <QStringList>

// A serial built the way today's novel sites are, for whole-book runs: "青崖记" at "/b/9527/".
// Its table of contents has a "最新章节" block of the 9 newest chapters (newest first) above the
// full list, two volumes, and is split over two pages joined by "下一页"; chapter addresses are
// irregular ids; every tenth chapter continues on "<id>_2.html" after "本章未完，点击下一页继续
// 阅读"; every chapter page carries the same two ad lines and junk hidden by a CSS class.
namespace whole_book_site {

inline const QString kBook = QStringLiteral("青崖记");
inline const QString kAuthor = QStringLiteral("云中客");
inline const QString kAdTop = QStringLiteral("一秒记住【笔趣文学】，精彩小说无弹窗免费阅读！");
inline const QString kAdBottom = QStringLiteral("请记住本书首发域名：biquwenxue.example。笔趣文学手机版阅读网址：m.biquwenxue.example");
inline const QString kJunk = QStringLiteral("笔趣文学盗版必究");
inline const QString kUnfinished = QStringLiteral("本章未完，点击下一页继续阅读");
inline const QString kTocPath = QStringLiteral("/b/9527/index.html");
inline const QString kTocPage2 = QStringLiteral("/b/9527/index_2.html");
// Chapters of the first volume; the rest are the second's.
inline constexpr int kFirstVolume = 20;

inline int chapterId(int i) { return 4000 + i * 7 + (i % 3); }
inline QString chapterPath(int i) { return QStringLiteral("/b/9527/%1.html").arg(chapterId(i)); }
inline QString partPath(int i) { return QStringLiteral("/b/9527/%1_2.html").arg(chapterId(i)); }
inline bool isSplit(int i) { return i % 10 == 0; }

inline QString chapterTitle(int i)
{
    static const QStringList words{QStringLiteral("夜渡寒江"), QStringLiteral("山门初开"), QStringLiteral("青崖问剑"),
                                   QStringLiteral("风雪归人"), QStringLiteral("旧梦残灯"), QStringLiteral("孤峰听雨"),
                                   QStringLiteral("云深不知"), QStringLiteral("一线天光")};
    return QStringLiteral("第%1章 %2").arg(i).arg(words.at(i % words.size()));
}

inline QString volumeOf(int i) { return i <= kFirstVolume ? QStringLiteral("第一卷 山门") : QStringLiteral("第二卷 江湖"); }

// The chapter's lines of text; the first half on its first page, the rest on the second for a
// split chapter.
inline QStringList chapterLines(int i)
{
    QStringList lines;
    for (int k = 1; k <= 8; ++k) {
        lines.append(QStringLiteral("青崖山第%1回第%2段，风过松林，少年提灯而行，山路上积雪未消，远处钟声隐隐传来。").arg(i).arg(k));
    }
    return lines;
}

inline QString page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>.hid{display:none}.top a{margin:0 4px}</style></head><body>"
                          "<div class=\"top\"><a href=\"/\">笔趣文学</a><a href=\"/top.html\">排行榜</a>"
                          "<a href=\"/full.html\">完本小说</a><a href=\"/login.html\">登录</a></div>%2"
                          "<div class=\"footer\">本站所有小说均由网友上传，如有侵权请联系删除。</div></body></html>")
        .arg(title, body);
}

inline QString chapterPage(int i, int count, int part)
{
    const QStringList all = chapterLines(i);
    const QStringList lines = !isSplit(i) ? all : part == 1 ? all.mid(0, 4) : all.mid(4);
    QString body = QStringLiteral("<div class=\"book\"><h1>%1</h1><div class=\"bottem\">").arg(chapterTitle(i));
    const QString prev = i > 1 ? chapterPath(i - 1) : kTocPath;
    const QString next = i < count ? chapterPath(i + 1) : kTocPath;
    body += QStringLiteral("<a href=\"%1\">上一章</a> <a href=\"%2\">目录</a> <a href=\"%3\">下一章</a></div>")
                .arg(prev, kTocPath, next);
    body += QStringLiteral("<div id=\"content\"><p>%1</p>").arg(kAdTop);
    for (const QString &l : lines) {
        const qsizetype half = l.size() / 2;
        body += QStringLiteral("<p>%1<span class=\"hid\">%2</span>%3</p>").arg(l.left(half), kJunk, l.mid(half));
    }
    if (isSplit(i) && part == 1) {
        body += QStringLiteral("<p>%1</p>").arg(kUnfinished);
    }
    body += QStringLiteral("<p>%1</p></div>").arg(kAdBottom);
    if (isSplit(i) && part == 1) {
        body += QStringLiteral("<div class=\"bottem\"><a href=\"%1\">上一章</a> <a href=\"%2\">目录</a> "
                               "<a href=\"%3\">下一页</a></div>")
                    .arg(prev, kTocPath, partPath(i));
    } else {
        body += QStringLiteral("<div class=\"bottem\"><a href=\"%1\">上一章</a> <a href=\"%2\">目录</a> "
                               "<a href=\"%3\">下一章</a></div>")
                    .arg(isSplit(i) ? chapterPath(i) : prev, kTocPath, next);
    }
    body += QStringLiteral("</div>");
    return page(QStringLiteral("%1_%2_笔趣文学").arg(chapterTitle(i), kBook), body);
}

// One page of the contents: the latest block, then chapters from..to under their volumes.
inline QString tocPage(int count, int from, int to, const QString &next)
{
    QString body = QStringLiteral("<div class=\"info\"><h1>%1</h1><p>作&nbsp;&nbsp;者：%2</p>"
                                  "<p>简介：少年上青崖，一剑问江湖。</p></div><div class=\"listmain\"><dl>")
                       .arg(kBook, kAuthor);
    body += QStringLiteral("<dt>《%1》最新章节</dt>").arg(kBook);
    for (int i = count; i > count - 9 && i >= 1; --i) {
        body += QStringLiteral("<dd><a href=\"%1\">%2</a></dd>").arg(chapterPath(i), chapterTitle(i));
    }
    QString volume;
    for (int i = from; i <= to; ++i) {
        if (volumeOf(i) != volume) {
            volume = volumeOf(i);
            body += QStringLiteral("<dt>%1</dt>").arg(volume);
        }
        body += QStringLiteral("<dd><a href=\"%1\">%2</a></dd>").arg(chapterPath(i), chapterTitle(i));
    }
    body += QStringLiteral("</dl></div><div class=\"page\">");
    if (!next.isEmpty()) {
        body += QStringLiteral("<a href=\"%1\">下一页</a>").arg(next);
    }
    body += QStringLiteral("</div><div class=\"hot\"><h3>热门推荐</h3><ul><li><a href=\"/b/8811/\">剑来风雨</a></li>"
                           "<li><a href=\"/b/8812/\">山海长歌</a></li></ul></div>");
    return page(QStringLiteral("%1最新章节_%1全文阅读_笔趣文学").arg(kBook), body);
}

// The site with chapters 1..count: the contents' first page lists the first half.
inline void serve(LocalHttpServer &server, int count)
{
    const int half = (count + 1) / 2;
    server.page(kTocPath, tocPage(count, 1, half, kTocPage2).toUtf8(), "text/html; charset=utf-8");
    server.page(kTocPage2, tocPage(count, half + 1, count, QString()).toUtf8(), "text/html; charset=utf-8");
    for (int i = 1; i <= count; ++i) {
        server.page(chapterPath(i), chapterPage(i, count, 1).toUtf8(), "text/html; charset=utf-8");
        if (isSplit(i)) {
            server.page(partPath(i), chapterPage(i, count, 2).toUtf8(), "text/html; charset=utf-8");
        }
    }
}

} // namespace whole_book_site
