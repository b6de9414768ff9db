#pragma once

// The table-of-contents fixtures: each folder of tests/fixtures/toc holds its pages, pages.txt
// ("file path" a line, the start page first) and expected.tsv (the book's title and author,
// then "path<TAB>link text<TAB>volume" for every chapter in reading order).
#include "common/extract/chapter_list.h"
#include "test_files.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <functional>

struct TocFixture {
    QString dir;
    QList<QPair<QString, QString>> pages; // file, address path; the start page first
    QStringList expected;
};

// root: the test's QM_FIXTURES "/toc".
inline TocFixture tocFixture(const QString &root, const QString &name)
{
    TocFixture f;
    f.dir = root + u'/' + name;
    const QString listing = QString::fromUtf8(readFile(f.dir + QStringLiteral("/pages.txt")));
    for (const QString &line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        f.pages.append({line.section(u' ', 0, 0), line.section(u' ', 1)});
    }
    f.expected = QString::fromUtf8(readFile(f.dir + QStringLiteral("/expected.tsv"))).split(u'\n', Qt::SkipEmptyParts);
    return f;
}

inline QStringList tocFixtureNames()
{
    return {QStringLiteral("dl_latest_first"), QStringLiteral("ul_columns"),   QStringLiteral("table_gbk"),
            QStringLiteral("newest_first"),    QStringLiteral("paged_next"),   QStringLiteral("paged_select"),
            QStringLiteral("volumes"),         QStringLiteral("ranking_page"), QStringLiteral("mobile_20"),
            QStringLiteral("irregular_ids")};
}

// The rows of a test over every fixture: one column, "name".
inline void addTocFixtureRows()
{
    QTest::addColumn<QString>("name");
    for (const QString &n : tocFixtureNames()) {
        QTest::newRow(n.toUtf8().constData()) << n;
    }
}

// The whole table of contents from its first page, each further page read by load.
inline common::extract::ChapterList readWholeToc(const QString &firstAddress,
                                                 const std::function<common::extract::ChapterList(const QString &)> &load)
{
    common::extract::TocPager pager(firstAddress, load(firstAddress));
    for (QString next = pager.nextAddress(); !next.isEmpty(); next = pager.nextAddress()) {
        pager.addPage(next, load(next));
    }
    return pager.result();
}

// A list in the form of expected.tsv: addresses as paths on their host.
inline QStringList tocLines(const common::extract::ChapterList &list)
{
    QStringList lines{QStringLiteral("title\t") + list.bookTitle, QStringLiteral("author\t") + list.author};
    for (const common::extract::ChapterLink &c : list.chapters) {
        const QUrl u(c.url);
        lines.append(u.path() + (u.hasQuery() ? QStringLiteral("?") + u.query() : QString()) + u'\t' + c.text + u'\t'
                     + c.volume);
    }
    return lines;
}
