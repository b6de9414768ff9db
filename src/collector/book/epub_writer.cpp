/*
 * Builds an EPUB 3 archive from chapter text files with libzip. writeEpub first reads each file to
 * pick its heading and to drop empty or unreadable files. It then builds the package document,
 * navigation page, NCX, cover and stylesheet as in-memory buffers. Each chapter is added as a
 * ChapterSource, whose callback decodes the file and renders its XHTML only when libzip opens that
 * entry during zip_close; progress is reported from there. ZipWriter keeps the buffers alive and
 * discards the archive unless writeEpub releases it after a successful close.
 */
#include "collector/book/epub_writer.h"

#include "collector/book/chapter_number.h"
#include "collector/book/text_lines.h"
#include "collector/book/xml_text.h"
#include "collector/text/chinese_convert.h"
#include "common/text/text_file.h"
#include "common/text/text_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <zip.h>

#include <cstring>
#include <memory>
#include <unistd.h>

namespace quillmoss::book {

namespace {

// A longer first line is body text, not a heading.
constexpr qsizetype kMaxTitleChars = 60;
// A fast deflate level for every compressed entry. Entries written with ZIP_CM_STORE get level 0
// instead.
constexpr int kDeflateLevel = 1;

// The Chinese literals in this file are UTF-8 byte strings, so this turns them into QString.
QString tr8(const char *s) { return QString::fromUtf8(s); }

// One chapter kept after the first pass: its file, heading, volume name and the encoding found
// then, so the second read decodes the file the same way.
struct Chapter {
    QString path;
    QString title;
    QString volume;
    // Set whenever the heading is not the file's own first line.
    bool titleFromFile = false; // the first line stays a paragraph
    common::TextEncoding encoding = common::TextEncoding::Utf8;
};

// Turns a zero-based index into a five-digit, one-based name: 0 gives "text/c00001.xhtml". The
// same name serves the manifest, the navigation and the zip entry under OEBPS/.
QString chapterName(int i) { return QStringLiteral("text/c%1.xhtml").arg(i + 1, 5, 10, QLatin1Char('0')); }

QByteArray xmlHead() { return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"); }

// Wraps a ready body in an XHTML page. Title and language are escaped here, but body and css go in
// as given, so callers pass markup that is already escaped. epubNs adds the epub namespace that
// the navigation page's epub:type attribute needs.
QByteArray xhtmlPage(const QString &title, const QString &language, const QString &css, const QString &body,
                     bool epubNs = false)
{
    const QString lang = xmlEscape(language);
    QString s = QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"%1 xml:lang=\"%2\" "
                               "lang=\"%2\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>%3</title>\n")
                    .arg(epubNs ? QStringLiteral(" xmlns:epub=\"http://www.idpf.org/2007/ops\"") : QString(), lang,
                         xmlEscape(title));
    if (!css.isEmpty()) {
        s += QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"/>\n").arg(css);
    }
    s += QStringLiteral("</head>\n<body>\n") + body + QStringLiteral("</body>\n</html>\n");
    return xmlHead() + s.toUtf8();
}

// Where a chapter's XHTML is made while the zip is written: libzip opens the entry's source
// when it reaches it and closes it after, so one chapter at a time is in memory.
struct ChapterSource {
    // Points into writeEpub's chapters vector, which is not changed after the first pass and
    // outlives zip_close.
    const Chapter *chapter = nullptr;
    QString language;
    std::function<bool()> onOpen; // progress; false cancels
    // Holds one rendered chapter from OPEN until CLOSE; pos is the read offset into it.
    QByteArray bytes;
    qsizetype pos = 0;
    // Reported through ZIP_SOURCE_STAT, so each chapter entry carries the book's modification
    // time.
    time_t mtime = 0;
    // Filled when a step fails and copied out for ZIP_SOURCE_ERROR, which is how libzip learns why
    // an open failed.
    zip_error_t error{};

    ChapterSource() { zip_error_init(&error); }
    ~ChapterSource() { zip_error_fini(&error); }

    // Handles ZIP_SOURCE_OPEN. It asks onOpen first, so a cancel stops before the file is read. It
    // then rereads the file, decodes it with the encoding found in the first pass, drops the
    // heading line unless the heading came from elsewhere, and renders the page into bytes.
    bool open()
    {
        if (onOpen && !onOpen()) {
            // The failed open makes zip_close fail. writeEpub tells a cancel apart from other
            // failures by its own flag, not by this code.
            zip_error_set(&error, ZIP_ER_CANCELLED, 0);
            return false;
        }
        QFile f(chapter->path);
        if (!f.open(QIODevice::ReadOnly)) {
            zip_error_set(&error, ZIP_ER_READ, EIO);
            return false;
        }
        // A decoding failure on this second read is reported to libzip as a read error with
        // EILSEQ.
        const auto text = common::decodeAs(f.readAll(), chapter->encoding);
        if (!text) {
            zip_error_set(&error, ZIP_ER_READ, EILSEQ);
            return false;
        }
        QStringView body = *text;
        // For a file marked as UTF-8 with a BOM, a leading U+FEFF is dropped so it does not end up
        // in the first paragraph.
        if (chapter->encoding == common::TextEncoding::Utf8Bom) {
            body = body.mid(body.startsWith(QChar(0xFEFF)) ? 1 : 0);
        }
        if (!chapter->titleFromFile) {
            // The first line that is not blank is the heading: the paragraphs follow it.
            qsizetype from = 0;
            // Walks line by line up to and including the first line that is not blank. For
            // "\n\nChapter 1\ntext", from ends just past "Chapter 1\n" and the body starts at
            // "text". If every line is blank, from reaches the end and the body is empty.
            while (from < body.size()) {
                const qsizetype nl = body.indexOf(u'\n', from);
                const qsizetype end = nl < 0 ? body.size() : nl + 1;
                const bool blank = common::trimmed(body.mid(from, end - from).trimmed()).isEmpty();
                from = end;
                if (!blank) {
                    break;
                }
            }
            body = body.mid(from);
        }
        // The whole chapter page is held in memory only between OPEN and CLOSE.
        bytes = chapterXhtml(chapter->title, body, language);
        pos = 0;
        return true;
    }

    // The libzip source function. libzip calls it with OPEN, then with READ until it returns 0,
    // then CLOSE, and finally FREE when the source is dropped. SUPPORTS and STAT answer libzip's
    // questions about the source.
    static zip_int64_t callback(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *s = static_cast<ChapterSource *>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            return s->open() ? 0 : -1;
        case ZIP_SOURCE_READ: {
            // Copies at most len bytes starting from pos. At the end n is 0, which tells libzip
            // the entry is complete.
            const qsizetype n = qMin<qsizetype>(qsizetype(len), s->bytes.size() - s->pos);
            std::memcpy(data, s->bytes.constData() + s->pos, size_t(n));
            s->pos += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            // Frees the chapter's XHTML as soon as the entry has been read, so only one chapter is
            // held at a time.
            s->bytes = QByteArray();
            return 0;
        // Only the modification time is marked valid; no size is given, so libzip reads until READ
        // returns 0.
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->mtime = s->mtime;
            st->valid |= ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        // Deletes the state allocated in writeEpub. Once zip_source_function succeeds, the source
        // owns that state.
        case ZIP_SOURCE_FREE:
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Lists the commands handled above. Any other command reaches default and fails with
            // ZIP_ER_OPNOTSUPP.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// Picks the media type by file suffix, ignoring case. An empty result, as for "photo.webp", makes
// writeEpub refuse the picture and draw a cover instead.
QString mediaTypeOf(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"jpg" || ext == u"jpeg") {
        return QStringLiteral("image/jpeg");
    }
    if (ext == u"png") {
        return QStringLiteral("image/png");
    }
    if (ext == u"gif") {
        return QStringLiteral("image/gif");
    }
    if (ext == u"svg") {
        return QStringLiteral("image/svg+xml");
    }
    return {};
}

// A plain cover: the title in large type, broken into short lines, and the author below.
QByteArray drawnCover(const QString &title, const QString &author)
{
    QStringList lines;
    QString rest = title;
    // Cuts the title into lines of 8 characters, at most 5 lines, and drops the characters beyond
    // that. A 20-character title gives lines of 8, 8 and 4.
    constexpr int perLine = 8;
    while (!rest.isEmpty() && lines.size() < 5) {
        lines.append(rest.left(perLine));
        rest = rest.mid(perLine);
    }
    QString text;
    // Centres the block around y 300. With 3 lines, top is 180 and the lines sit at 180, 264 and
    // 348, 84 apart.
    const int top = 300 - int(lines.size()) * 40;
    for (int i = 0; i < lines.size(); ++i) {
        text += QStringLiteral("<text x=\"300\" y=\"%1\" font-size=\"64\" text-anchor=\"middle\" fill=\"#f4efe2\" "
                               "font-family=\"serif\">%2</text>\n")
                    .arg(top + i * 84)
                    .arg(xmlEscape(lines[i]));
    }
    if (!author.isEmpty()) {
        text += QStringLiteral("<text x=\"300\" y=\"680\" font-size=\"32\" text-anchor=\"middle\" fill=\"#d8cfb8\" "
                               "font-family=\"serif\">%1</text>\n")
                    .arg(xmlEscape(author.left(30)));
    }
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"600\" "
                                       "height=\"800\" viewBox=\"0 0 600 800\">\n"
                                       "<rect width=\"600\" height=\"800\" fill=\"#2f4a3a\"/>\n"
                                       "<rect x=\"30\" y=\"30\" width=\"540\" height=\"740\" fill=\"none\" "
                                       "stroke=\"#d8cfb8\" stroke-width=\"3\"/>\n") +
                        text + QStringLiteral("</svg>\n");
    return xmlHead() + svg.toUtf8();
}

// Shared by every chapter, which links it as ../style.css from text/, and by the cover and
// navigation pages, which link it as style.css from OEBPS/.
QByteArray stylesheet()
{
    return QByteArrayLiteral("body { margin: 0 4%; line-height: 1.8; text-align: justify; }\n"
                             "h2 { font-size: 1.3em; line-height: 1.4; text-align: center; margin: 1.5em 0 1em; }\n"
                             "p { text-indent: 2em; margin: 0 0 0.3em 0; }\n"
                             "nav ol { list-style-type: none; padding-left: 0; }\n"
                             "nav li { line-height: 1.6; }\n"
                             ".cover { text-align: center; margin: 0; padding: 0; }\n"
                             ".cover img { max-width: 100%; max-height: 100%; }\n");
}

// Checks the output's folder before anything is written.
QString outputProblem(const QString &output)
{
    const QFileInfo out(output);
    // Returns a message for the first problem found, or an empty string when writing may go ahead.
    if (output.isEmpty()) {
        return tr8("没有指定输出文件");
    }
    const QFileInfo dir(out.absolutePath());
    if (!dir.exists() || !dir.isDir()) {
        return tr8("输出文件夹不存在：%1").arg(out.absolutePath());
    }
    if (out.isDir()) {
        return tr8("输出路径是一个文件夹：%1").arg(output);
    }
    // The folder needs write and search permission to hold libzip's temporary file. An output that
    // already exists must also be writable.
    if (::access(QFile::encodeName(dir.absoluteFilePath()).constData(), W_OK | X_OK) != 0 ||
        (out.exists() && !out.isWritable())) {
        return tr8("无法写入输出文件夹：%1").arg(out.absolutePath());
    }
    return {};
}

// Owns the open archive. On destruction it discards the archive unless it was released, so an
// early return drops every added entry without writing the output.
class ZipWriter {
public:
    explicit ZipWriter(zip_t *za) : m_za(za) {}
    ~ZipWriter()
    {
        if (m_za) {
            zip_discard(m_za);
        }
    }
    zip_t *get() const { return m_za; }
    zip_t *release() { return std::exchange(m_za, nullptr); }

    bool addBuffer(const char *name, QByteArray bytes, bool store, time_t mtime)
    {
        // Each buffer is moved into its own heap QByteArray, whose address stays fixed as m_kept
        // grows. This matters because zip_source_buffer keeps only the pointer and reads the data
        // at zip_close.
        m_kept.push_back(std::make_unique<QByteArray>(std::move(bytes)));
        zip_source_t *src = zip_source_buffer(m_za, m_kept.back()->constData(), zip_uint64_t(m_kept.back()->size()), 0);
        return addSource(name, src, store, mtime);
    }
    bool addSource(const char *name, zip_source_t *src, bool store, time_t mtime)
    {
        if (!src) {
            return false;
        }
        // ZIP_FL_ENC_UTF_8 marks the entry name as UTF-8. zip_file_add takes over the source only
        // on success, so on failure the source is freed here.
        const zip_int64_t idx = zip_file_add(m_za, name, src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            return false;
        }
        // Every entry gets the same given time rather than the moment of writing.
        zip_file_set_mtime(m_za, zip_uint64_t(idx), mtime, 0);
        // store selects no compression. The mimetype entry needs this under the EPUB container
        // rules, and non-SVG covers use it because those formats are already compressed.
        return zip_set_file_compression(m_za, zip_uint64_t(idx), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                        store ? 0 : kDeflateLevel) == 0;
    }

private:
    zip_t *m_za;
    std::vector<std::unique_ptr<QByteArray>> m_kept; // buffers must outlive zip_close
};

} // namespace

// Writes the heading as an h2, then one p per line that forEachTextLine yields. The heading also
// becomes the page title.
QByteArray chapterXhtml(const QString &title, QStringView body, const QString &language)
{
    QString html;
    // Reserves room for the text plus a quarter more for tags and escapes, to cut down on
    // regrowth.
    html.reserve(body.size() + body.size() / 4 + 64);
    html += QStringLiteral("<h2>") + xmlEscape(title) + QStringLiteral("</h2>\n");
    forEachTextLine(body, [&](QStringView p) {
        html += u"<p>";
        html += xmlEscape(p);
        html += u"</p>\n";
        return true;
    });
    return xhtmlPage(title, language, QStringLiteral("../style.css"), html);
}

// cleanPath drops a trailing slash first, so "/books/Novel/" names the book "Novel".
QString defaultBookTitle(const QString &folder) { return QDir(QDir::cleanPath(folder)).dirName(); }

QString defaultEpubPath(const QString &folder, const QString &title)
{
    QString name = title;
    // Removes the characters that Windows file names cannot hold, plus line breaks: "A/B: C"
    // becomes "AB C".
    name.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\r\\n]")));
    name = common::trimSpaces(name);
    // A title made only of such characters or spaces falls back to a fixed name.
    if (name.isEmpty()) {
        name = QStringLiteral("电子书");
    }
    return QDir(folder).filePath(name + QStringLiteral(".epub"));
}

// Reads whole files until the sample passes 20000 characters, taking at most 8000 from each file.
// It then converts the sample to simplified script and counts the characters in U+4E00 to U+9FFF
// that the conversion changed.
QString detectBookLanguage(const QStringList &chapterFiles)
{
    QString sample;
    for (const QString &path : chapterFiles) {
        if (sample.size() > 20000) {
            break;
        }
        if (const auto t = common::readTextFile(path)) {
            sample += QStringView(t->text).left(8000);
        }
    }
    const auto simplified = text::convertChinese(sample, text::ChineseScript::Simplified);
    // When no conversion result comes back, the book is taken as simplified.
    if (!simplified) {
        return QStringLiteral("zh-CN");
    }
    // The counts are compared position by position up to the shorter length. With 1000 such
    // characters, more than 20 changed ones (changed × 50 > cjk) make the book traditional.
    qsizetype cjk = 0;
    qsizetype changed = 0;
    const qsizetype n = qMin(sample.size(), simplified->size());
    for (qsizetype i = 0; i < n; ++i) {
        if (sample[i].unicode() >= 0x4E00 && sample[i].unicode() <= 0x9FFF) {
            ++cjk;
            if (sample[i] != (*simplified)[i]) {
                ++changed;
            }
        }
    }
    // Simplified text keeps nearly every character; traditional text changes one in several.
    return cjk > 0 && changed * 50 > cjk ? QStringLiteral("zh-TW") : QStringLiteral("zh-CN");
}

// Returns with only error set when nothing was written. Empty and unreadable files are listed in
// the result and skipped rather than failing the build, unless no chapter is left.
EpubResult writeEpub(const EpubRequest &request, const EpubProgress &progress)
{
    EpubResult result;
    if (const QString problem = outputProblem(request.output); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }

    // First pass: which files are chapters, and their headings; the text is read again when
    // its entry is written.
    std::vector<Chapter> chapters;
    // Explicit chapters take precedence. Otherwise each path becomes a chapter with no given title
    // or volume.
    QList<EpubChapter> given = request.chapters;
    if (given.isEmpty()) {
        for (const QString &path : request.chapterFiles) {
            given.append({path, {}, {}});
        }
    }
    QStringList paths;
    for (const EpubChapter &g : std::as_const(given)) {
        const QString &path = g.path;
        paths.append(path);
        // The whole file is read here only to find its first line and its encoding; the text is
        // dropped and read again in ChapterSource::open.
        const auto text = common::readTextFile(path);
        const QString name = QFileInfo(path).fileName();
        if (!text) {
            result.unreadable.append(name);
            continue;
        }
        const QString first = firstTextLine(text->text);
        if (first.isEmpty()) {
            result.emptyFiles.append(name);
            continue;
        }
        Chapter c;
        c.path = path;
        c.volume = common::trimSpaces(g.volume);
        c.encoding = text->encoding;
        // A given title wins; next comes a first line of at most 60 characters; otherwise the
        // file's base name is used. When a given title equals the trimmed first line, open() drops
        // that line so the heading is not shown twice. A 200-character first line makes the base
        // name, such as "0003" from "0003.txt", the heading, and the line stays as text.
        if (const QString title = common::trimSpaces(g.title); !title.isEmpty()) {
            c.title = title;
            // The text keeps its first line unless it is the heading.
            c.titleFromFile = common::trimSpaces(first) != title;
        } else if (first.size() <= kMaxTitleChars) {
            c.title = first;
        } else {
            c.title = QFileInfo(path).completeBaseName();
            c.titleFromFile = true;
        }
        chapters.push_back(std::move(c));
    }
    if (chapters.empty()) {
        result.error = tr8("没有可以放进电子书的章节");
        return result;
    }

    // Detection samples every listed path, including files that were left out as empty or
    // unreadable.
    const QString language = request.language.isEmpty() ? detectBookLanguage(paths) : request.language;
    const QString title = request.title.isEmpty() ? tr8("电子书") : request.title;
    const QString author = request.author.isEmpty() ? tr8("佚名") : request.author;
    const QString id = request.identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : request.identifier;
    // An identifier that contains a colon is used as a URI unchanged. A bare one, such as a new
    // UUID, gets the urn:uuid: prefix.
    const QString bookId = id.contains(u':') ? id : QStringLiteral("urn:uuid:") + id;
    // Converted to UTC because dcterms:modified is written with a literal Z.
    const QDateTime modified = (request.modified.isValid() ? request.modified : QDateTime::currentDateTime()).toUTC();
    const time_t mtime = time_t(modified.toSecsSinceEpoch());

    QByteArray cover;
    QString coverType;
    QString coverName = QStringLiteral("cover.svg");
    // A given cover is used only when its suffix names a supported type and the file reads as
    // non-empty. Otherwise coverNote says why, and the drawn cover replaces it.
    if (!request.coverPath.isEmpty()) {
        QFile f(request.coverPath);
        coverType = mediaTypeOf(request.coverPath);
        if (coverType.isEmpty()) {
            result.coverNote = tr8("封面图片须为JPG、PNG、GIF或SVG，已改用书名封面");
        } else if (!f.open(QIODevice::ReadOnly) || (cover = f.readAll()).isEmpty()) {
            result.coverNote = tr8("无法读取封面图片，已改用书名封面");
        } else {
            // The entry keeps the picture's own suffix in lower case: "Cover.JPEG" becomes
            // cover.jpeg.
            coverName = QStringLiteral("cover.") + QFileInfo(request.coverPath).suffix().toLower();
        }
    }
    if (cover.isEmpty()) {
        // Drawn with the request's author, not the fallback name, so the cover of a book with no
        // author shows only the title.
        cover = drawnCover(title, request.author);
        coverType = QStringLiteral("image/svg+xml");
        coverName = QStringLiteral("cover.svg");
    }

    // Package document, navigation document and NCX: small, made up front.
    const QString lang = xmlEscape(language);
    QString manifest;
    QString spine;
    QString navList;
    QString ncxPoints;
    // Volumes are a level of the navigation: a volume's entry leads to its first chapter and
    // holds its chapters; chapters outside any volume stand at the top level.
    QString openVolume;
    int volumes = 0;
    // One pass builds the manifest, spine, navigation list and NCX points together, so their
    // numbering agrees. Index 0 becomes item c1, text/c00001.xhtml and play order 1.
    for (size_t i = 0; i < chapters.size(); ++i) {
        const QString href = chapterName(int(i));
        const QString t = xmlEscape(chapters[i].title);
        const QString &volume = chapters[i].volume;
        manifest += QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>\n").arg(i + 1).arg(href);
        spine += QStringLiteral("<itemref idref=\"c%1\"/>\n").arg(i + 1);
        // A volume opens whenever the name differs from the previous chapter's. Chapters of one
        // volume therefore have to be adjacent, and a name that reappears later opens a second
        // entry. An empty name closes the open volume and puts the following chapters back at the
        // top level.
        if (volume != openVolume) {
            if (!openVolume.isEmpty()) {
                navList += QStringLiteral("</ol></li>\n");
                ncxPoints += QStringLiteral("</navPoint>\n");
            }
            if (!volume.isEmpty()) {
                // The count gives each volume's NCX point a unique id (nv1, nv2 and so on) and
                // sets the NCX depth to 2 when any volume exists.
                ++volumes;
                navList += QStringLiteral("<li><a href=\"%1\">%2</a><ol>\n").arg(href, xmlEscape(volume));
                // The same target as its first chapter, so the same place in the reading order.
                ncxPoints += QStringLiteral("<navPoint id=\"nv%1\" playOrder=\"%2\"><navLabel><text>%3</text></navLabel>"
                                            "<content src=\"%4\"/>\n")
                                 .arg(volumes)
                                 .arg(i + 1)
                                 .arg(xmlEscape(volume), href);
            }
            openVolume = volume;
        }
        navList += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n").arg(href, t);
        ncxPoints += QStringLiteral("<navPoint id=\"np%1\" playOrder=\"%1\"><navLabel><text>%2</text></navLabel>"
                                    "<content src=\"%3\"/></navPoint>\n")
                         .arg(i + 1)
                         .arg(t, href);
    }
    // Closes the volume that is still open after the last chapter.
    if (!openVolume.isEmpty()) {
        navList += QStringLiteral("</ol></li>\n");
        ncxPoints += QStringLiteral("</navPoint>\n");
    }
    // In the spine, the cover page and the navigation page come before the chapters, which follow
    // in book order.
    const QString opf =
        QStringLiteral("<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"bookid\" "
                       "xml:lang=\"%1\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                       "<dc:identifier id=\"bookid\">%2</dc:identifier>\n<dc:title>%3</dc:title>\n"
                       "<dc:creator>%4</dc:creator>\n<dc:language>%1</dc:language>\n"
                       "<meta property=\"dcterms:modified\">%5</meta>\n<meta name=\"cover\" content=\"cover-image\"/>\n"
                       "</metadata>\n<manifest>\n"
                       "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                       "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
                       "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n"
                       "<item id=\"cover-image\" href=\"%6\" media-type=\"%7\" properties=\"cover-image\"/>\n"
                       "<item id=\"cover\" href=\"cover.xhtml\" media-type=\"application/xhtml+xml\"/>\n")
            .arg(lang, xmlEscape(bookId), xmlEscape(title), xmlEscape(author),
                 modified.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")), coverName, coverType) +
        manifest +
        QStringLiteral("</manifest>\n<spine toc=\"ncx\">\n<itemref idref=\"cover\"/>\n<itemref idref=\"nav\"/>\n") + spine +
        QStringLiteral("</spine>\n</package>\n");
    // The navigation page lives in OEBPS/, so its stylesheet link has no ../. epubNs is set
    // because the page uses epub:type.
    const QByteArray nav = xhtmlPage(tr8("目录"), language, QStringLiteral("style.css"),
                                     QStringLiteral("<nav epub:type=\"toc\" id=\"toc\">\n<h2>%1</h2>\n<ol>\n")
                                             .arg(tr8("目录")) +
                                         navList + QStringLiteral("</ol>\n</nav>\n"),
                                     true);
    // dtb:depth is 2 when volumes nest chapters, and 1 otherwise.
    const QString ncx =
        QStringLiteral("<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"%1\">\n"
                       "<head>\n<meta name=\"dtb:uid\" content=\"%2\"/>\n<meta name=\"dtb:depth\" content=\"%5\"/>\n"
                       "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n<meta name=\"dtb:maxPageNumber\" "
                       "content=\"0\"/>\n</head>\n<docTitle><text>%3</text></docTitle>\n"
                       "<docAuthor><text>%4</text></docAuthor>\n<navMap>\n")
            .arg(lang, xmlEscape(bookId), xmlEscape(title), xmlEscape(author), volumes > 0 ? QStringLiteral("2") : QStringLiteral("1")) +
        ncxPoints + QStringLiteral("</navMap>\n</ncx>\n");
    const QByteArray coverPage =
        xhtmlPage(title, language, QStringLiteral("style.css"),
                  QStringLiteral("<div class=\"cover\"><img src=\"%1\" alt=\"%2\"/></div>\n").arg(coverName, xmlEscape(title)));
    // Points readers at OEBPS/content.opf, beside which all book files live.
    const QByteArray container =
        xmlHead() + QByteArrayLiteral("<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                                      "<rootfiles>\n<rootfile full-path=\"OEBPS/content.opf\" "
                                      "media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n");

    // libzip writes the archive to a temporary file beside the output at zip_close and renames
    // it over the output only when every entry was written.
    int err = 0;
    // On failure err holds a libzip error code, which is turned into a message through a
    // zip_error_t.
    zip_t *raw = zip_open(QFile::encodeName(request.output).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!raw) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        result.error = tr8("无法创建电子书文件：%1").arg(QString::fromLocal8Bit(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return result;
    }
    ZipWriter zip(raw);
    // mimetype is added first and stored uncompressed. The && chain stops at the first failed add
    // and leaves ok false.
    bool ok = zip.addBuffer("mimetype", QByteArrayLiteral("application/epub+zip"), true, mtime) &&
              zip.addBuffer("META-INF/container.xml", container, false, mtime) &&
              zip.addBuffer("OEBPS/content.opf", xmlHead() + opf.toUtf8(), false, mtime) &&
              zip.addBuffer("OEBPS/toc.ncx", xmlHead() + ncx.toUtf8(), false, mtime) &&
              zip.addBuffer("OEBPS/nav.xhtml", nav, false, mtime) &&
              zip.addBuffer("OEBPS/style.css", stylesheet(), false, mtime) &&
              zip.addBuffer("OEBPS/cover.xhtml", coverPage, false, mtime) &&
              zip.addBuffer(("OEBPS/" + coverName.toUtf8()).constData(), cover, coverType != u"image/svg+xml", mtime);
    const int total = int(chapters.size());
    int opened = 0;
    bool cancelled = false;
    // Each chapter source is only registered here; its callback runs later, inside zip_close, as
    // libzip writes the entries in order.
    for (size_t i = 0; ok && i < chapters.size(); ++i) {
        auto *state = new ChapterSource;
        state->chapter = &chapters[i];
        state->language = language;
        state->mtime = mtime;
        // Captures opened, total, cancelled and progress by reference, which holds because
        // zip_close runs before writeEpub returns. opened counts the chapters already started, so
        // progress sees 0 before the first chapter and total − 1 before the last.
        state->onOpen = [&] {
            if (progress && !progress(opened, total)) {
                cancelled = true;
                return false;
            }
            ++opened;
            return true;
        };
        // On success the source owns state and frees it through ZIP_SOURCE_FREE; on failure state
        // is deleted here.
        zip_source_t *src = zip_source_function(zip.get(), &ChapterSource::callback, state);
        if (!src) {
            delete state;
            ok = false;
            break;
        }
        // A failed addSource frees src, and with it the state.
        ok = zip.addSource(("OEBPS/" + chapterName(int(i)).toUtf8()).constData(), src, false, mtime);
    }
    if (!ok) {
        // On this path the ZipWriter destructor discards everything added so far.
        result.error = tr8("无法准备电子书内容：%1").arg(QString::fromLocal8Bit(zip_strerror(zip.get())));
        return result;
    }
    // zip_close reads every chapter through its source. A cancel or a read failure in any open
    // makes it fail, and nothing replaces the output.
    if (zip_close(zip.get()) != 0) {
        result.error = cancelled ? tr8("已取消生成电子书")
                                 : tr8("写入电子书失败：%1").arg(QString::fromLocal8Bit(zip_strerror(zip.get())));
        return result; // the writer's destructor discards the archive and its temporary file
    }
    // zip_close has already freed the archive on success, so it is released here to keep the
    // destructor from discarding it.
    zip.release();
    if (progress) {
        // A final call with done equal to total. Its return value is ignored because the book is
        // already written.
        progress(total, total);
    }
    result.ok = true;
    // Counts only the chapters that went into the book, not the empty or unreadable files.
    result.chapters = total;
    return result;
}

} // namespace quillmoss::book
