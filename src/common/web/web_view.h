#pragma once

#include "common/extract/page_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The embedded browser as the collector and the extractor see it. The DOM is read in one
// asynchronous step per page: the caller states what it needs in a CaptureSpec, the view
// applies the mutations, reads the collections and hands back a PageSnapshot.
namespace common {

namespace extract {
struct MainText;
}

struct LinkInfo {
    QString href; // absolute
    QString innerText;
    QString innerHTML;
};

struct ImageInfo {
    QString src; // absolute
    int width = 0;  // rendered size in pixels
    int height = 0;
    QString alt;
    // The real picture behind a lazy placeholder (largest srcset candidate, else a lazy data
    // attribute, else src), absolute; and its natural size, 0 while that picture is not the
    // one shown or has not loaded.
    QString address;
    int naturalWidth = 0;
    int naturalHeight = 0;
};

struct TableInfo {
    QList<QStringList> rows; // the innerText of each cell, row by row
    QString innerHTML;
    QString outerHTML;
};

struct ElementInfo {
    QString tagName; // upper case, as the DOM reports it
    QString innerText;
    QString innerHTML;
};

struct CaptureSpec {
    // Mutations first, in this order: every element of each tag gets innerText = "".
    QStringList emptyTags;
    bool bodyText = true;   // document.body.innerText, lines joined by CR LF
    bool links = false;     // document.links in document order
    bool tables = false;    // every table with rows and cells
    bool images = false;    // document.images
    bool blocks = false;    // td and div elements with text and HTML, in document order
    bool selection = false; // the selection's text and HTML
    bool html = false;      // document.documentElement.outerHTML
    // The rendered document as a page model: every element with its tag, id, class, role,
    // link, whether a reader sees it, and its texts (what the main-text engine reads).
    bool pageModel = false;

    bool operator==(const CaptureSpec &) const = default;
};

struct PageSnapshot {
    bool valid = false; // false when the page has no document or the capture failed
    QString url;
    QString title;
    bool hasBody = false;
    QString bodyText;
    QList<LinkInfo> links;
    QList<TableInfo> tables;
    QList<ImageInfo> images;
    QList<ElementInfo> blocks;
    QString selectionText;
    QString selectionHtml;
    QString activeElementHref;
    QString html;
    extract::PageModel pageModel; // links absolute; empty unless asked for
    // The main text of pageModel once worked out, kept by a reader that judges a page (settled
    // yet? a notice?) and then cuts it, each time from the same snapshot.
    mutable std::shared_ptr<const extract::MainText> mainText;
};

class WebView : public QObject {
    Q_OBJECT
public:
    using CaptureDone = std::function<void(const PageSnapshot &)>;

    using QObject::QObject;
    ~WebView() override = default;

    // Starts loading and returns at once; a new navigate replaces a load under way.
    virtual void navigate(const QString &url) = 0;
    // Shows html as the document of baseUrl: the page's origin is the site's and relative
    // addresses resolve against it, never against the local disk. A page too large to be
    // handed over that way, or one whose base is no web address (a local file), is shown
    // with its scripts and its access to local files turned off.
    virtual void showHtml(const QString &html, const QString &baseUrl, const QString &localCopy) = 0;
    // The top-level URL; "about:blank" for the empty page.
    virtual QString location() const = 0;
    virtual QString title() const = 0;
    virtual bool isBusy() const = 0;
    // The outcome of the last completed top-level load: the HTTP status (0 when no answer
    // arrived or the scheme has none) and "" or why it failed (network error, error status).
    virtual int lastHttpStatus() const { return 0; }
    virtual QString lastLoadError() const { return {}; }
    // When on, pages get no JavaScript dialogs.
    virtual void setSilent(bool on) = 0;
    virtual bool isSilent() const = 0;
    // Applies the CaptureSpec mutations, reads the page and calls done once (also on failure,
    // with an invalid snapshot). done may run before capture returns.
    virtual void capture(const CaptureSpec &spec, CaptureDone done) = 0;
    // Runs a statement in the top-level page.
    virtual void runScript(const QString &statement) = 0;
    // Evaluates an expression in the top-level page (apart from the page's own scripts) and
    // calls done once with its value as text ("" on failure or time-out).
    virtual void evaluate(const QString &expression, std::function<void(const QString &)> done)
    {
        Q_UNUSED(expression)
        done(QString());
    }
    // Has every page loaded from now on read as spec says at its own load event, before anyone
    // asks: a capture of the same spec made while documentLoaded is being emitted is answered
    // from that reading at once, which saves a trip to the page. nullopt stops it. A view that
    // cannot read ahead ignores this, and so the capture asks the page as usual.
    virtual void setLoadReading(const std::optional<CaptureSpec> &spec) { Q_UNUSED(spec) }
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;

Q_SIGNALS:
    void downloadBegin();
    void downloadComplete();
    void titleChanged(const QString &title);
    void statusTextChanged(const QString &text);
    void progressChanged(int progress, int maximum);
    // command: 1 forward, 2 back.
    void commandStateChanged(int command, bool enabled);
    void beforeNavigate(const QString &url);
    void navigateComplete(bool topLevel, const QString &url);
    // Once for the earlier document-ready moment (topLevel false, the view still busy) and
    // once for the full load of the top-level document (topLevel true), in that order.
    void documentComplete(bool topLevel, const QString &url);
    // The top-level document's own load event (every part of it loaded), while the view is
    // still busy: the full load's documentComplete, with the load's outcome, follows. A view
    // that cannot tell sends none.
    void documentLoaded();
    // A page asked for a new window (already refused); activeHref is the href of the
    // document's active element, "" when there is none.
    void newWindowRequested(const QString &activeHref);
    // A script asked to close the window (already refused).
    void windowCloseRequested();
};

} // namespace common
