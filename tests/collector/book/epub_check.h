#pragma once

// Checking books in tests: the reference validator, entries read back from the zip, and
// folders of generated chapters.
#include "collector/book/epub_writer.h"

#include "book_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <zip.h>

using namespace quillmoss::book;
using namespace bookfix;

namespace bookfix {

// Debian's epubcheck is an executable jar, which needs binfmt support to start by its own name.
inline const QString kEpubcheckJar = "/usr/share/java/epubcheck.jar";

// epubcheck's verdict: "" when it reports no error and no warning, else its messages.
inline QString epubcheckProblems(const QString &book)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("java", {"-jar", kEpubcheckJar, book});
    if (!p.waitForFinished(300000)) {
        return "epubcheck did not finish";
    }
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitCode() != 0 || !out.contains("No errors or warnings detected")) {
        return out;
    }
    return {};
}

inline QByteArray entry(const QString &book, const char *name)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(book).constData(), ZIP_RDONLY, &err);
    if (!za) {
        return {};
    }
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(za, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(za, name, 0);
        out.resize(qsizetype(st.size));
        if (f && zip_fread(f, out.data(), st.size) != zip_int64_t(st.size)) {
            out.clear();
        }
        if (f) {
            zip_fclose(f);
        }
    }
    zip_close(za);
    return out;
}

inline QStringList chapterFolder(const QString &folder, int count, const std::function<QString(int)> &title,
                          int chars = 300)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path = QDir(folder).filePath(QString("%1.txt").arg(i, 4, 10, QChar('0')));
        writeBytes(path, gb(title(i) + "\r\n" + body(i, chars)));
        paths.append(path);
    }
    return paths;
}

inline EpubRequest request(const QStringList &files, const QString &output, const QString &title = "测试之书")
{
    EpubRequest r;
    r.chapterFiles = files;
    r.title = title;
    r.author = "无名氏";
    r.output = output;
    return r;
}

} // namespace bookfix
