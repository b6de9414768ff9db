#pragma once

#include <QString>
#include <QStringList>

// Turning a text file into a simple web page (the Frmhtml window's logic).
namespace quillmoss::files {

struct HtmlPageOptions {
    QString title = QStringLiteral("New WebPage");
    QString background = QStringLiteral("无");
    QString margin = QStringLiteral("100");
    QString backgroundColor = QStringLiteral("#AAD3F2");
    QString textColor = QStringLiteral("#000000");
    QString fontFace = QStringLiteral("宋体");
    QString fontSize = QStringLiteral("3");
    QString lineHeight = QStringLiteral("150%");
    bool link = false;
    QString linkName = QStringLiteral("返回");
    QString linkAddress = QStringLiteral("index.htm");
    QString linkAlign = QStringLiteral("center");
};

// The first line of the page, without its line break.
QString pageHead(const HtmlPageOptions &o);
// One text line as a page line: every space (half- or full-width) as "&nbsp;", then "<br>".
QString pageLine(QStringView line);
// The last line of the page.
QString pageTail(const HtmlPageOptions &o);

// The lines of a text: a line ends at CR LF or at a lone CR; a lone LF stays inside the line;
// a last line without an ending counts too.
QStringList textFileLines(QStringView text);

// The whole page (GBK bytes, CR LF after every line) for the given text.
QByteArray buildPage(QStringView text, const HtmlPageOptions &o);

enum class ConvertError { None, NoTextFile, NoWebFile, BadLink, SameFile, ReadFailed, WriteFailed };
// The checks before a conversion: blank paths, a link without name or address.
ConvertError checkConvert(const QString &textPath, const QString &webPath, const HtmlPageOptions &o);
// Checks the two paths and the link fields, then writes the page of the text file to the web
// file whole (the web file is replaced only by a complete page).
ConvertError convertTextFile(const QString &textPath, const QString &webPath, const HtmlPageOptions &o);
// The message box text of a failed check, "" for the other outcomes.
QString convertCheckMessage(ConvertError e);

// The window's file state: the folder, the index into the file list and the boxes it fills.
class HtmlFileStepper {
public:
    enum class StepResult { Moved, PastEnd, PastStart };

    // Load: folder (with a trailing "/" added), the list's names and its selected index.
    void load(const QString &folder, const QStringList &names, int selected);
    // Moves by -1 or +1; at either end nothing changes.
    StepResult step(int delta);

    QString folder() const { return m_folder; }
    int index() const { return m_index; }
    QString textPath() const { return m_textPath; }
    QString webPath() const { return m_webPath; }
    QString title() const { return m_title; }

    static QString endMessage(StepResult r);

private:
    void fill(int index);

    QString m_folder;
    QStringList m_names;
    int m_index = -1;
    QString m_textPath;
    QString m_webPath;
    QString m_title = QStringLiteral("New WebPage");
};

} // namespace quillmoss::files
