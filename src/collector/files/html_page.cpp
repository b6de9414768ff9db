/*
 * Turns a text file into a web page and steps through a folder's files for conversion. buildPage
 * joins pageHead, one pageLine per line from textFileLines, and pageTail, each followed by CR LF,
 * then encodes the result with toAnsi. convertTextFile runs checkConvert, refuses to write over
 * its own source, reads the text through fromAnsi and writes the page with writeFileAtomic.
 * HtmlFileStepper keeps a folder, the names and an index; fill derives the text path, web path and
 * title of the indexed entry.
 */
#include "collector/files/html_page.h"

#include "collector/files/file_list.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillmoss::files {

QString pageHead(const HtmlPageOptions &o)
{
    const QChar q = QLatin1Char('"');
    QString s = QStringLiteral("<Title>") + o.title + QStringLiteral("</Title>") +
                QStringLiteral("<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=gb2312'>") +
                QStringLiteral("<style fprolloverstyle>A:hover {color: red; font-weight: bold}</style> <body leftmargin=") +
                o.margin + QStringLiteral(" topmargin=") + o.margin + QStringLiteral(" bgcolor=") + o.backgroundColor +
                QStringLiteral(" text=") + o.textColor;
    // A background of "无" (the default) or an empty one leaves the body without a background
    // attribute.
    if (o.background == u"无" || o.background.isEmpty()) {
        s += QStringLiteral(" > <font face=");
    } else {
        s += QStringLiteral(" background=") + q + o.background + q + QStringLiteral("><font face=");
    }
    s += o.fontFace + QStringLiteral(" size= ") + o.fontSize + QStringLiteral(" > <p style=") + q +
         QStringLiteral("line-height: ") + o.lineHeight + QStringLiteral("; margin-top: 0; margin-bottom: 0") + q +
         QStringLiteral(">");
    return s;
}

QString pageLine(QStringView line)
{
    QString s;
    s.reserve(line.size() + 8);
    for (QChar c : line) {
        // Each character isSpace accepts becomes its own "&nbsp;", so three spaces give three
        // entities instead of collapsing into one in the browser.
        if (common::isSpace(c)) {
            s += QStringLiteral("&nbsp;");
        } else {
            s += c;
        }
    }
    s += QStringLiteral("<br>");
    return s;
}

QString pageTail(const HtmlPageOptions &o)
{
    if (o.link) {
        return QStringLiteral("</font> <p align=") + o.linkAlign + QStringLiteral("><a href=") + o.linkAddress +
               QStringLiteral(">") + o.linkName + QStringLiteral("</a></p></p></body>");
    }
    return QStringLiteral("</font></p></body>");
}

QStringList textFileLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only CR ends a line: "a\r\nb\rc\nd" gives "a", "b" and "c\nd". A CR LF pair counts as
        // one ending because the LF is skipped.
        if (text[i] == u'\r') {
            lines.append(text.mid(start, i - start).toString());
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // A text ending in CR adds no empty last line, and an empty text gives no lines.
    if (start < text.size()) {
        lines.append(text.mid(start).toString());
    }
    return lines;
}

QByteArray buildPage(QStringView text, const HtmlPageOptions &o)
{
    QString page = pageHead(o) + QStringLiteral("\r\n");
    for (const QString &line : textFileLines(text)) {
        page += pageLine(line);
        page += QStringLiteral("\r\n");
    }
    page += pageTail(o) + QStringLiteral("\r\n");
    return common::toAnsi(page);
}

ConvertError checkConvert(const QString &textPath, const QString &webPath, const HtmlPageOptions &o)
{
    if (common::trimSpaces(textPath).isEmpty()) {
        return ConvertError::NoTextFile;
    }
    if (common::trimSpaces(webPath).isEmpty()) {
        return ConvertError::NoWebFile;
    }
    if (o.link && (o.linkName.isEmpty() || o.linkAddress.isEmpty())) {
        return ConvertError::BadLink;
    }
    return ConvertError::None;
}

ConvertError convertTextFile(const QString &textPath, const QString &webPath, const HtmlPageOptions &o)
{
    if (const ConvertError e = checkConvert(textPath, webPath, o); e != ConvertError::None) {
        return e;
    }
    // Writing the page over its own source would lose the text.
    const QFileInfo ti(textPath);
    const QFileInfo wi(webPath);
    // absoluteFilePath catches one path spelled twice; canonicalFilePath needs both files to exist
    // and also catches links that resolve to the same file.
    if (ti.absoluteFilePath() == wi.absoluteFilePath() ||
        (ti.exists() && wi.exists() && ti.canonicalFilePath() == wi.canonicalFilePath())) {
        return ConvertError::SameFile;
    }
    QFile in(textPath);
    if (!in.open(QIODevice::ReadOnly)) {
        return ConvertError::ReadFailed;
    }
    const QString text = common::fromAnsi(in.readAll());
    // A read error after a successful open is reported instead of converting partial text.
    if (in.error() != QFile::NoError) {
        return ConvertError::ReadFailed;
    }
    in.close();
    if (!common::writeFileAtomic(webPath, buildPage(text, o))) {
        return ConvertError::WriteFailed;
    }
    return ConvertError::None;
}

QString convertCheckMessage(ConvertError e)
{
    switch (e) {
    case ConvertError::NoTextFile: return QStringLiteral("请选定一个文本文件后再执行本操作!");
    case ConvertError::NoWebFile: return QStringLiteral("请输入网页文件名后再执行本操作!");
    case ConvertError::BadLink: return QStringLiteral("超级链接输入有误!");
    default: return QString();
    }
}

void HtmlFileStepper::load(const QString &folder, const QStringList &names, int selected)
{
    m_folder = withSlash(folder);
    m_names = names;
    m_index = selected;
    // The text path starts as the bare folder, so with no valid selection the boxes still show the
    // folder.
    m_textPath = m_folder;
    m_webPath.clear();
    if (selected >= 0 && selected < names.size()) {
        fill(selected);
    } else {
        // No selection: the boxes hold the bare folder, as the window's text boxes would.
        m_webPath = m_textPath.left(m_textPath.size() - 3) + QStringLiteral("htm");
    }
}

HtmlFileStepper::StepResult HtmlFileStepper::step(int delta)
{
    const int next = m_index + delta;
    // These checks keep next within 0..size-1. From an unselected -1, a step of +1 lands on entry
    // 0 unless the list is empty, and -1 is refused. A refused step leaves every field untouched.
    if (next == m_names.size() || next == -1 || next < -1 || next > m_names.size()) {
        return delta > 0 ? StepResult::PastEnd : StepResult::PastStart;
    }
    m_index = next;
    fill(next);
    return StepResult::Moved;
}

QString HtmlFileStepper::endMessage(StepResult r)
{
    switch (r) {
    case StepResult::PastEnd: return QStringLiteral("可能已是最后一个文件或文件全部转换结束了!  ");
    case StepResult::PastStart: return QStringLiteral("可能已是最前一个文件了!  ");
    default: return QString();
    }
}

void HtmlFileStepper::fill(int index)
{
    const QString name = m_names[index];
    m_textPath = m_folder + name;
    // For "ch1.txt" in "/b/" this gives text path "/b/ch1.txt", web path "/b/ch1.htm" and title
    // "ch1". qMax keeps the title empty rather than negative for names under four characters.
    m_webPath = m_textPath.left(m_textPath.size() - 3) + QStringLiteral("htm");
    m_title = name.left(qMax<qsizetype>(0, name.size() - 4));
}

} // namespace quillmoss::files
