#pragma once

#include "collector/tasks/task_file.h"
#include "common/app/collection_record.h"
#include "common/text/ansi_file.h"
#include "local_http_server.h"
#include "novel_site.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringDecoder>

// Five serials on one local site for the bookshelf: book k's contents at "/b<k>/index.html"
// list its chapters "/b<k>/<i>.html", titled "第<i>章", whose text sits between the markers
// "本章开始" and "本章结束". A chapter may be served as a placeholder page ("正在手打中").
namespace shelf_site {

inline QString bookName(int k) { return QStringLiteral("书%1").arg(k); }
inline QString tocPath(int k) { return QStringLiteral("/b%1/index.html").arg(k); }
inline QString chapterPath(int k, int i) { return QStringLiteral("/b%1/%2.html").arg(k).arg(i); }
inline QString chapterTitle(int i) { return QStringLiteral("第%1章").arg(i); }
inline QString chapterLine(int k, int i) { return QStringLiteral("书%1第%2章的正文，风起青萍之末。").arg(k).arg(i); }
inline QString placeholderLine() { return QStringLiteral("章节内容正在手打中，请稍后刷新。"); }

// A book folder's chapter files, by name (the collection record left out).
inline QStringList chapterFiles(const QString &folder)
{
    return withoutRecord(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name));
}

// Every chapter file's text, one after another. The site hides a junk character in every
// line; the runs are not asked to remove it, so it goes here.
inline QString bookText(const QString &folder)
{
    QString out;
    for (const QString &n : chapterFiles(folder)) {
        QFile f(QDir(folder).filePath(n));
        QStringDecoder gbk("GB18030");
        if (f.open(QIODevice::ReadOnly)) {
            out += gbk.decode(f.readAll());
        }
    }
    return out.remove(QStringLiteral("乱"));
}

// chapters: the numbers the contents list, in order (a path may be given for a moved chapter
// through paths). placeholders: chapters served as the placeholder page.
inline void serveBook(LocalHttpServer &server, int k, const QList<int> &chapters, const QSet<int> &placeholders = {},
                      const QHash<int, QString> &paths = {})
{
    QString html = QStringLiteral("<html><head><meta charset=\"gb2312\"><title>%1</title></head><body>"
                                  "<div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/top.html\">排行</a></div><ul>")
                       .arg(bookName(k));
    for (int i : chapters) {
        const QString path = paths.value(i, chapterPath(k, i));
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(path, chapterTitle(i));
        QStringList lines;
        if (placeholders.contains(i)) {
            lines = {placeholderLine()};
        } else {
            // Long enough to read as a chapter beside the placeholder.
            for (int n = 0; n < 12; ++n) {
                lines.append(chapterLine(k, i));
            }
        }
        novel_site::serve(server, {path, chapterTitle(i), lines, QString()});
    }
    html += QStringLiteral("</ul></body></html>");
    server.page(tocPath(k), novel_site::gbk(html), "text/html");
}

// The task of book k: its contents, the filter "/b<k>/", the markers, saved into folder.
inline quillmoss::tasks::TaskRecord bookTask(const LocalHttpServer &server, int k, const QString &folder)
{
    quillmoss::tasks::TaskRecord r;
    r.name = bookName(k);
    r.startAddress = server.url(tocPath(k));
    r.linkFilter = QStringLiteral("/b%1/").arg(k);
    r.textStartMarker = QStringLiteral("本章开始");
    r.textEndMarker = QStringLiteral("本章结束");
    r.saveFolder = folder;
    return r;
}

// Book k as a finished update leaves it, written directly: its task, chapters 1..n saved into
// folder (placeholders as the site served them) and recorded with their addresses, all checked.
inline bool writeCollectedBook(const QString &home, const QString &folder, const LocalHttpServer &server, int k, int n,
                               const QSet<int> &placeholders = {})
{
    quillmoss::tasks::TaskFile file(home);
    const quillmoss::tasks::TaskRecord r = bookTask(server, k, folder);
    if (!file.prepend(r.toLine()) || !QDir().mkpath(folder)) {
        return false;
    }
    QList<quillmoss::tasks::UrlEntry> entries;
    for (int i = 1; i <= n; ++i) {
        const QString url = server.url(chapterPath(k, i));
        entries.append({url, true, {}});
        QString text = chapterTitle(i) + QStringLiteral("\r\n");
        if (placeholders.contains(i)) {
            text += placeholderLine();
        } else {
            for (int l = 0; l < 12; ++l) {
                text += chapterLine(k, i) + QStringLiteral("\r\n");
            }
        }
        const QString path = QDir(folder).filePath(chapterTitle(i) + QStringLiteral(".txt"));
        if (!common::writeAnsiFile(path, text) || !common::recordSavedFile(path, QStringLiteral("单页"), url)) {
            return false;
        }
    }
    return file.writeUrls(r.name, entries, true);
}

} // namespace shelf_site
