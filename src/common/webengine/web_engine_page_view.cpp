#include "common/webengine/web_engine_page_view.h"

#include "common/webengine/browser_profile.h"

#include "common/media/image_address.h"
#include "common/net/proxy_settings.h"
#include "common/web/engine_flags.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <limits>
#include <memory>

namespace common {

namespace {

// An isolated world of our own, where the page cannot replace JSON or Array. The renderer
// builds such a world afresh for every document (4-5 ms of a light page's 15-20), so the
// capture runs in the page's own world whenever what it calls there is still the browser's.
constexpr quint32 kIsolatedWorld = QWebEngineScript::ApplicationWorld;

QString randomToken()
{
    return QStringLiteral("qm%1%2")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// innerText comes back with LF (and a stray CR now and then): every line break becomes CR LF.
QString crlf(QString text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString quoted(const QString &s)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// The capture's spec as the script takes it.
QString specJson(const CaptureSpec &spec)
{
    QJsonObject s;
    s.insert(QStringLiteral("emptyTags"), QJsonArray::fromStringList(spec.emptyTags));
    s.insert(QStringLiteral("bodyText"), spec.bodyText);
    s.insert(QStringLiteral("links"), spec.links);
    s.insert(QStringLiteral("tables"), spec.tables);
    s.insert(QStringLiteral("images"), spec.images);
    s.insert(QStringLiteral("blocks"), spec.blocks);
    s.insert(QStringLiteral("selection"), spec.selection);
    s.insert(QStringLiteral("html"), spec.html);
    s.insert(QStringLiteral("pageModel"), spec.pageModel);
    return QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact));
}

// One function per capture. Mutations first; innerText of every block is read before the
// block markers go in, so that layout is computed once. The HTML of the blocks is not sent
// per block (nested blocks would repeat it): comment markers are put at the start and end of
// each block, the document is serialised once, the markers are taken out again, and the
// reader cuts each block's innerHTML out of that one string.
// The answer is a plain object handed over as it is (no JSON text to build and parse), and
// every short text goes once into a table of strings that the fields point into: nested
// blocks often share one innerText, and a link's HTML is often its text. Non-ASCII text is
// the costly part of the hand-over, so each copy saved counts. The long lists of numbers (the
// document's tree, the links' indices) go as one text each: every value of an answer is
// converted and copied on its own between the processes, and a page's tree holds thousands.
const char kCaptureJs[] = R"JS(
(function (spec, token) {
  var strs = [], seen = new Map();
  // A text with a lone surrogate would reach us with U+FFFD in its place; such a text goes
  // as JSON, which keeps it as it is.
  var anySur = /[\uD800-\uDFFF]/, lone = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?:^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/;
  var str = function (v) {
    var s = v === undefined || v === null ? '' : String(v);
    return anySur.test(s) && lone.test(s) ? { json: JSON.stringify(s) } : s;
  };
  var put = function (v) {
    var s = v === undefined || v === null ? '' : String(v), k = seen.get(s);
    if (k === undefined) { k = strs.length; strs.push(str(s)); seen.set(s, k); }
    return k;
  };
  var out = { valid: true, url: str(location.href), title: str(document.title || ''),
              hasBody: !!document.body, strings: strs };
  spec.emptyTags.forEach(function (tag) {
    try {
      Array.prototype.slice.call(document.getElementsByTagName(tag)).forEach(function (el) {
        try { el.innerText = ''; } catch (e) {}
      });
    } catch (e) {}
  });
  if (spec.bodyText) {
    var bt = '';
    try { bt = document.body ? document.body.innerText : ''; } catch (e) {}
    out.bodyText = put(bt);
  }
  if (spec.links) {
    var ls = [];
    Array.prototype.forEach.call(document.links, function (a) {
      var t = '', h = '';
      try { t = a.innerText; } catch (e) {}
      try { h = a.innerHTML; } catch (e) {}
      ls.push(put(a.href), put(t), put(h));
    });
    out.links = ls.join(',');
  }
  if (spec.tables) {
    out.tables = [];
    Array.prototype.forEach.call(document.getElementsByTagName('table'), function (t) {
      var rows = [];
      Array.prototype.forEach.call(t.rows || [], function (r) {
        var cells = [];
        Array.prototype.forEach.call(r.cells || [], function (c) { cells.push(put(c.innerText)); });
        rows.push(cells);
      });
      out.tables.push([rows, str(t.innerHTML), str(t.outerHTML)]);
    });
  }
  if (spec.images) {
    var is = [];
    Array.prototype.forEach.call(document.images, function (i) {
      var a = function (n) { return put(i.getAttribute(n) || ''); };
      is.push(put(i.src), i.width | 0, i.height | 0, put(i.alt), a('srcset'), a('data-src'), a('data-original'),
              a('data-lazy-src'), a('data-url'), a('lazy-src'), put(i.currentSrc || ''),
              i.complete ? i.naturalWidth | 0 : 0, i.complete ? i.naturalHeight | 0 : 0);
    });
    out.images = is;
  }
  var root = document.documentElement;
  if (spec.pageModel && root) {
    // Document order without recursion: 1 opens an element (tag, hidden flags, id, class,
    // role, href or an option's value, rel), 0 is a text, -1 closes.
    var tree = [], stack = [root], skip = /^(script|style|noscript|template|iframe|object|embed|svg|annotation|annotation-xml|canvas|audio|video|option|textarea)$/;
    var bgs = new Map(), vis = new Map(), sized = window.innerWidth > 1 && window.innerHeight > 1;
    var rgb = function (c) {
      var m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?/.exec(c || '');
      if (!m || (m[4] !== undefined && parseFloat(m[4]) < 0.05)) return null;
      return [+m[1], +m[2], +m[3]];
    };
    var bgOf = function (el) {
      if (!el || el.nodeType !== 1) return [255, 255, 255];
      if (bgs.has(el)) return bgs.get(el);
      var cs = getComputedStyle(el), v;
      if (cs.backgroundImage && cs.backgroundImage !== 'none') v = false;
      else v = rgb(cs.backgroundColor) || bgOf(el.parentElement);
      bgs.set(el, v);
      return v;
    };
    var ownText = function (el) {
      for (var c = el.firstChild; c; c = c.nextSibling) if (c.nodeType === 3 && /\S/.test(c.data)) return true;
      return false;
    };
    while (stack.length) {
      var n = stack.pop();
      if (n === null) { tree.push(-1); continue; }
      if (n.nodeType === 3) { tree.push(0, put(n.data)); continue; }
      if (n.nodeType !== 1) continue;
      var tag = String(n.localName || '').toLowerCase(), h = 0, cs = null;
      // Style that hides an element holding nothing hides no text, so it is not read: most
      // elements of a chapter are line breaks and emptied junk. Of a line break's style only
      // what takes the break away counts.
      var brk = tag === 'br' || tag === 'wbr';
      if (n.firstChild || brk || tag === 'img' || tag === 'input') {
        try { cs = getComputedStyle(n); } catch (e) {}
      }
      // Visibility passes to the children: only the element that hides is marked, so that the
      // engine can tell one veil over the article from junk hidden inside it.
      var hv = !!cs && (cs.visibility === 'hidden' || cs.visibility === 'collapse');
      vis.set(n, hv);
      if (cs && brk) {
        if (cs.display === 'none' || (hv && !vis.get(n.parentElement))) h = 1;
      } else if (cs && n !== root && n !== document.body) {
        if (cs.display === 'none' || (hv && !vis.get(n.parentElement))
            || parseFloat(cs.opacity) <= 0.01 || /inset\((50|100)%/.test(cs.clipPath || '')
            || /^rect\(0px,? 0px,? 0px,? 0px\)/.test(cs.clip || '') || parseFloat(cs.textIndent) <= -999) {
          h = 1;
        } else if (cs.position === 'absolute' || cs.position === 'fixed' || cs.overflow === 'hidden' || cs.overflowX === 'hidden') {
          var r = n.getBoundingClientRect();
          // A page with no view has no viewport: boxes sized by percent are empty there, and
          // an empty box says nothing about what a reader's window would show.
          if (r.right <= 0 || r.bottom + window.scrollY <= 0
              || (sized && cs.overflow === 'hidden' && (r.width <= 1 || r.height <= 1))) h = 1;
        }
        if (!h && ownText(n)) {
          if (parseFloat(cs.fontSize) < 3) h |= 4;
          var fg = rgb(cs.color), bg = bgOf(n);
          if (fg && bg && Math.abs(fg[0] - bg[0]) <= 8 && Math.abs(fg[1] - bg[1]) <= 8 && Math.abs(fg[2] - bg[2]) <= 8) h |= 2;
        }
      }
      if (n.hidden || n.getAttribute('aria-hidden') === 'true') h |= 1;
      var isLink = tag === 'a' || tag === 'link';
      // An option gives its value as its address: a page chooser names its pages so.
      var href = isLink && typeof n.href === 'string' ? n.href : (tag === 'option' ? n.getAttribute('value') || '' : '');
      tree.push(1, put(tag), h, put(n.id), put(typeof n.className === 'string' ? n.className : ''),
                put(n.getAttribute('role')), put(href),
                put(isLink ? n.getAttribute('rel') : ''));
      // A hidden element keeps its content, flagged: hiding that covers most of the page is
      // a script's veil over the article, not junk (the engine decides).
      if (skip.test(tag)) { tree.push(-1); continue; }
      stack.push(null);
      for (var c = n.lastChild; c; c = c.previousSibling) stack.push(c);
    }
    out.tree = tree.join(',');
    var meta = [];
    Array.prototype.forEach.call(document.getElementsByTagName('meta'), function (m) {
      var k = m.getAttribute('name') || m.getAttribute('property') || m.getAttribute('itemprop');
      if (k && m.hasAttribute('content')) meta.push(put(k), put(m.getAttribute('content')));
    });
    out.meta = meta;
  }
  if (spec.blocks && root) {
    var els = Array.prototype.slice.call(document.querySelectorAll('td,div'));
    var bs = [];
    els.forEach(function (el) { bs.push(put(el.tagName), put(el.innerText)); });
    out.blocks = bs;
    var marks = [];
    els.forEach(function (el, i) {
      try {
        var s = document.createComment(token + 's' + i), e = document.createComment(token + 'e' + i);
        el.insertBefore(s, el.firstChild);
        el.appendChild(e);
        marks.push(s, e);
      } catch (e) {}
    });
    out.marked = str(root.outerHTML);
    marks.forEach(function (m) { if (m.parentNode) m.parentNode.removeChild(m); });
  } else if (spec.html) {
    out.html = root ? str(root.outerHTML) : '';
  }
  if (spec.selection) {
    try {
      var sel = window.getSelection();
      if (sel && sel.rangeCount > 0 && !sel.isCollapsed) {
        out.selectionText = str(sel.toString());
        var box = document.createElement('div');
        for (var r = 0; r < sel.rangeCount; ++r) box.appendChild(sel.getRangeAt(r).cloneContents());
        out.selectionHtml = str(box.innerHTML);
      }
    } catch (e) {}
  }
  try {
    var ae = document.activeElement;
    out.activeElementHref = str(ae && typeof ae.href === 'string' ? ae.href : '');
  } catch (e) {}
  return out;
})
)JS";

// Runs in the page's own world before any script of the page (arguments: the close, ready and
// load tokens, the name of the check below, and the capture with its spec and reading number
// when pages are read at their load event, else null). It routes window.close to us and tells
// the document's ready and load moments with the console functions of the moment, so that the
// page cannot silence them. It notes what the capture reaches in this world (the built-ins and
// the DOM's accessors it calls) and leaves a check under a name the page does not know: the
// capture runs here only while all of it is as it was, else in the isolated world.
const char kPageJs[] = R"JS(
(function (closeToken, readyToken, loadedToken, checkName, capture, spec, readId) {
  var w = window, d = document, con = console, info = con.info, apply = Reflect.apply;
  var own = Object.getOwnPropertyDescriptor, protoOf = Object.getPrototypeOf, names = Object.getOwnPropertyNames;
  var say = function (m) { apply(info, con, [m]); };
  w.close = function () { say(closeToken); };
  var listen = EventTarget.prototype.addEventListener;
  apply(listen, d, ['DOMContentLoaded', function () { say(readyToken + location.href); }, { once: true }]);
  var find = function (o, n) {
    for (; o; o = protoOf(o)) { var p = own(o, n); if (p) return p; }
    return undefined;
  };
  var noted = [];
  var note = function (o, list) {
    for (var i = 0; i < list.length; ++i) {
      var p = find(o, list[i]);
      noted.push(o, list[i], p && (p.get || p.value), p && p.set);
    }
  };
  note(w, ['Array', 'Map', 'String', 'JSON', 'Math', 'parseFloat', 'getComputedStyle', 'getSelection',
           'innerWidth', 'innerHeight', 'scrollY']);
  note(Array.prototype, ['slice', 'forEach', 'push', 'join']);
  note(Map.prototype, ['get', 'set', 'has']);
  note(Function.prototype, ['call']);
  note(RegExp.prototype, ['exec', 'test']);
  note(String.prototype, ['toLowerCase']);
  note(JSON, ['stringify']);
  note(Math, ['abs']);
  note(d, ['title', 'body', 'documentElement', 'links', 'images', 'activeElement', 'getElementsByTagName',
           'querySelectorAll', 'createComment', 'createElement']);
  note(HTMLElement.prototype, ['innerText', 'hidden', 'firstChild', 'lastChild', 'nextSibling', 'previousSibling',
                               'nodeType', 'parentElement', 'parentNode', 'localName', 'tagName', 'id', 'className',
                               'getAttribute', 'hasAttribute', 'getBoundingClientRect', 'innerHTML', 'outerHTML',
                               'getElementsByTagName', 'insertBefore', 'appendChild', 'removeChild']);
  note(Text.prototype, ['data', 'nodeType', 'nextSibling', 'previousSibling']);
  var objectKeys = names(Object.prototype).length;
  var intact = function () {
    for (var i = 0; i < noted.length; i += 4) {
      var p = find(noted[i], noted[i + 1]);
      if ((p && (p.get || p.value)) !== noted[i + 2] || (p && p.set) !== noted[i + 3]) return false;
    }
    // The answer's fields are set on plain objects: an accessor the page adds to every
    // object would see them.
    return names(Object.prototype).length === objectKeys;
  };
  Object.defineProperty(w, checkName, { value: intact });
  if (!capture) {
    apply(listen, w, ['load', function () { say(loadedToken); }, { once: true }]);
    return;
  }
  // The page is read once its own load handlers have run (they often fill it in): the
  // browser shows the page right after them, before it reports the end of the load. The
  // answer goes with the load message. A page that changed what the capture calls gets none;
  // it is asked later.
  var stringify = JSON.stringify;
  apply(listen, w, ['pageshow', function () {
    var answer = '';
    try { if (intact()) answer = readId + ':' + apply(stringify, JSON, [capture(spec, 'qm')]); } catch (e) {}
    say(loadedToken + answer);
  }, { once: true }]);
})
)JS";

// A text of the capture's answer: a string, or {json: "..."} for a text that a plain string
// could not carry unchanged.
QString textOf(const QVariant &v)
{
    if (v.typeId() != QMetaType::QVariantMap) {
        return v.toString();
    }
    const QByteArray json = '[' + v.toMap().value(QStringLiteral("json")).toString().toUtf8() + ']';
    return QJsonDocument::fromJson(json).array().at(0).toString();
}

// Takes the block markers out of the serialised document; records where each block's inner
// HTML starts and ends in the clean text.
QString stripMarkers(const QString &marked, const QString &token, QList<qsizetype> &starts, QList<qsizetype> &ends)
{
    const QString open = QLatin1String("<!--") + token;
    QString clean;
    clean.reserve(marked.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype at = marked.indexOf(open, from);
        if (at < 0) {
            break;
        }
        const qsizetype close = marked.indexOf(QLatin1String("-->"), at + open.size());
        if (close < 0) {
            break;
        }
        clean.append(QStringView(marked).mid(from, at - from));
        const QStringView tag = QStringView(marked).mid(at + open.size(), close - at - open.size());
        bool ok = false;
        const qsizetype index = tag.mid(1).toLongLong(&ok);
        if (ok && index >= 0 && index < starts.size()) {
            if (tag.startsWith(QLatin1Char('s'))) {
                starts[index] = clean.size();
            } else if (tag.startsWith(QLatin1Char('e'))) {
                ends[index] = clean.size();
            }
        }
        from = close + 3;
    }
    clean.append(QStringView(marked).mid(from));
    return clean;
}

// The integers of a list the capture sends as one text, parted by commas.
QList<qint64> integers(QStringView list)
{
    QList<qint64> values;
    values.reserve(list.size() / 2 + 1);
    qint64 value = 0;
    bool negative = false;
    bool any = false;
    for (const QChar c : list) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            // Nothing this large comes from the capture; capped rather than overflowing.
            value = qMin<qint64>(value * 10 + (u - u'0'), std::numeric_limits<int>::max());
            any = true;
        } else if (u == u'-') {
            negative = true;
        } else if (u == u',') {
            values.append(negative ? -value : value);
            value = 0;
            negative = false;
            any = false;
        }
    }
    if (any) {
        values.append(negative ? -value : value);
    }
    return values;
}

// The capture's tree of the rendered document as a page model.
template <typename Text>
void readPageModel(const QList<qint64> &tree, const Text &text, PageSnapshot &snap)
{
    extract::PageModel &model = snap.pageModel;
    model.url = snap.url;
    model.title = snap.title;
    extract::PageModelBuilder builder(model);
    for (qsizetype i = 0; i < tree.size();) {
        const qint64 code = tree.at(i);
        if (code == 0 && i + 1 < tree.size()) {
            builder.text(text(tree.at(i + 1)));
            i += 2;
        } else if (code == 1 && i + 7 < tree.size()) {
            extract::ElementAttrs a{text(tree.at(i + 3)), text(tree.at(i + 4)).simplified(), text(tree.at(i + 5)),
                                    text(tree.at(i + 6)), text(tree.at(i + 7))};
            builder.open(extract::tagFromName(text(tree.at(i + 1))), quint8(tree.at(i + 2)), std::move(a));
            i += 8;
        } else {
            builder.close();
            ++i;
        }
    }
    builder.finish();
}

// Content is handed to the browser as a data: address, which Chromium refuses beyond
// 2 MiB once percent-encoded.
bool fitsDataUrl(const QByteArray &data, qsizetype prefixSize)
{
    constexpr qsizetype kMaxUrlChars = 2 * 1024 * 1024;
    qsizetype size = prefixSize;
    for (const char c : data) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        size += plain ? 1 : 3;
        if (size >= kMaxUrlChars) {
            return false;
        }
    }
    return true;
}

} // namespace

// The page: refuses new windows, silences script dialogs on request, and passes the
// document-ready message of our injected script to the view.
class WebEnginePage final : public QWebEnginePage {
public:
    WebEnginePage(QWebEngineProfile *profile, WebEnginePageView *view)
        : QWebEnginePage(profile, view), m_view(view)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame) {
            const QUrl &held = m_view->m_heldUrl;
            if (!held.isEmpty() && url.adjusted(QUrl::RemoveFragment) != held) {
                return false;
            }
            Q_EMIT m_view->beforeNavigate(url.toString());
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        // Refused; the view reports the request and the window navigates in place.
        QMetaObject::invokeMethod(m_view, [v = QPointer(m_view)] { if (v) v->onCreateWindow(); },
                                  Qt::QueuedConnection);
        return nullptr;
    }
    void javaScriptAlert(const QUrl &origin, const QString &msg) override
    {
        if (!m_view->m_silent) {
            QWebEnginePage::javaScriptAlert(origin, msg);
        }
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override
    {
        return m_view->m_silent ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &def, QString *result) override
    {
        return m_view->m_silent ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (message == m_view->m_closeToken) {
            Q_EMIT m_view->windowCloseRequested();
            return;
        }
        if (message.startsWith(m_view->m_loadedToken)) {
            m_view->onDocumentLoaded(QStringView(message).mid(m_view->m_loadedToken.size()));
            return;
        }
        if (message.startsWith(m_view->m_readyToken)) {
            m_view->onDocumentReady(message.mid(m_view->m_readyToken.size()));
            return;
        }
        Q_UNUSED(level)
        Q_UNUSED(line)
        Q_UNUSED(source)
    }

private:
    WebEnginePageView *m_view;
};

WebEnginePageView::WebEnginePageView(QObject *parent) : WebView(parent)
{
    init(nullptr);
}

WebEnginePageView::WebEnginePageView(QWebEngineProfile *profile, QObject *parent) : WebView(parent)
{
    init(profile);
}

WebEnginePageView::~WebEnginePageView()
{
    // The page goes first: its signals must not reach a half-destroyed view.
    if (m_page) {
        m_page->disconnect(this);
        delete m_page;
        m_page = nullptr;
    }
}

void WebEnginePageView::init(QWebEngineProfile *profile)
{
    m_readyToken = randomToken() + QLatin1Char(':');
    m_loadedToken = randomToken();
    m_closeToken = randomToken();
    m_checkName = randomToken();
    // In case this page starts the engine.
    addBrowserEngineFlags();
    if (!profile) {
        profile = BrowserProfile::current() ? BrowserProfile::current() : QWebEngineProfile::defaultProfile();
    }
    m_page = new WebEnginePage(profile, this);
    m_pendingTimer.setSingleShot(true);
    connect(&m_pendingTimer, &QTimer::timeout, this, &WebEnginePageView::runPendingLoad);

    // Chromium lets a script close only a window that a script opened; the host answers
    // every close request, so the page's close is routed to us. This script also tells the
    // document's ready and load moments and leaves the capture's check.
    m_pageScript.setName(QStringLiteral("quillmoss-page"));
    m_pageScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
    m_pageScript.setRunsOnSubFrames(false);
    m_pageScript.setWorldId(QWebEngineScript::MainWorld);
    m_pageScript.setSourceCode(pageScriptSource());
    m_page->scripts().insert(m_pageScript);

    // A page whose scripts are off runs none of the above: its ready and load moments are
    // told from the isolated world instead (see restrictLocalPage).
    m_isolatedReady.setName(QStringLiteral("quillmoss-document-ready"));
    m_isolatedReady.setInjectionPoint(QWebEngineScript::DocumentReady);
    m_isolatedReady.setRunsOnSubFrames(false);
    m_isolatedReady.setWorldId(kIsolatedWorld);
    // The page's own load event is told as well: the engine reports the end of the load a
    // few milliseconds after it.
    m_isolatedReady.setSourceCode(QStringLiteral("console.info(%1 + location.href);"
                                                 "(function(){var t=%2,l=function(){console.info(t);};"
                                                 "if(document.readyState==='complete')l();"
                                                 "else window.addEventListener('load',l,{once:true});})();")
                                      .arg(quoted(m_readyToken), quoted(m_loadedToken)));

    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEnginePageView::onLoadingChanged);
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &t) {
        // Qt shows the address while a document has no title; the document's title is "".
        m_title = (t == m_page->url().toString() || t == m_page->url().toDisplayString()) ? QString() : t;
        Q_EMIT titleChanged(m_title);
    });
    connect(m_page, &QWebEnginePage::linkHovered, this, &WebView::statusTextChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int p) { Q_EMIT progressChanged(p, 100); });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &WebView::windowCloseRequested);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] { updateCommandStates(); });
    connect(m_page->action(QWebEnginePage::Back), &QAction::changed, this, &WebEnginePageView::updateCommandStates);
    connect(m_page->action(QWebEnginePage::Forward), &QAction::changed, this,
            &WebEnginePageView::updateCommandStates);
}

QWebEnginePage *WebEnginePageView::page() const
{
    return m_page;
}

void WebEnginePageView::navigate(const QString &url)
{
    const QUrl target = QUrl::fromUserInput(url);
    startLoad([this, target] {
        restrictLocalPage(false);
        m_heldUrl.clear();
        m_page->load(target.isValid() ? target : QUrl(QStringLiteral("about:blank")));
    });
}

void WebEnginePageView::openSavedFile(const QString &path, bool pageScripts)
{
    const QUrl file = QUrl::fromLocalFile(path);
    startLoad([this, file, pageScripts] {
        restrictLocalPage(!pageScripts);
        m_heldUrl = file;
        m_page->load(file);
    });
}

void WebEnginePageView::startLoad(std::function<void()> load)
{
    // A navigation that starts while another top-level load is under way (the window's first
    // blank page, say) can be merged into it by the engine: the end of the old load is
    // reported, and the new one then reports neither its start nor its end. So the load
    // under way is stopped first and the new one starts once that stop is reported.
    if (!m_busy) {
        m_pendingTimer.stop();
        m_pendingLoad = nullptr;
        load();
        return;
    }
    const bool stopAsked = bool(m_pendingLoad);
    m_pendingLoad = std::move(load);
    if (!stopAsked) {
        m_pendingTimer.start(2000); // a stop that is never reported holds nothing up for long
        m_page->triggerAction(QWebEnginePage::Stop);
    }
}

void WebEnginePageView::runPendingLoad()
{
    m_pendingTimer.stop();
    if (!m_pendingLoad) {
        return;
    }
    const std::function<void()> load = std::move(m_pendingLoad);
    m_pendingLoad = nullptr;
    m_busy = false;
    load();
}

void WebEnginePageView::showHtml(const QString &html, const QString &baseUrl, const QString &localCopy)
{
    const QByteArray data = html.toUtf8();
    const QString mime = QStringLiteral("text/html;charset=UTF-8");
    const QUrl base = QUrl::fromUserInput(baseUrl);
    // Only a web page runs as its site; a page from the local disk (or of no known site) gets
    // no scripts and no access to other files.
    const bool web = base.scheme() == QLatin1String("http") || base.scheme() == QLatin1String("https");
    if (fitsDataUrl(data, mime.size() + 6)) {
        startLoad([this, web, data, mime, base] {
            restrictLocalPage(!web);
            m_heldUrl.clear();
            m_page->setContent(data, mime, base.isValid() ? base : QUrl(QStringLiteral("about:blank")));
        });
        return;
    }
    startLoad([this, localCopy] {
        restrictLocalPage(true);
        m_heldUrl.clear();
        m_page->load(QUrl::fromLocalFile(localCopy));
    });
}

void WebEnginePageView::restrictLocalPage(bool on)
{
    // Our capture runs in the isolated world then, where the setting does not reach.
    if (on == m_restricted) {
        return;
    }
    m_restricted = on;
    if (on) {
        m_page->scripts().insert(m_isolatedReady);
    } else {
        m_page->scripts().remove(m_isolatedReady);
    }
    QWebEngineSettings *s = m_page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, !on);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, !on);
}

QString WebEnginePageView::location() const
{
    const QUrl url = m_page->url();
    return url.isEmpty() ? QStringLiteral("about:blank") : url.toString();
}

QString WebEnginePageView::title() const
{
    return m_title;
}

void WebEnginePageView::setSilent(bool on)
{
    m_silent = on;
}

void WebEnginePageView::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // The end of a load that a newer navigation replaces is nobody's page: the newer one
    // starts now and reports for itself.
    if (m_pendingLoad && info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
        runPendingLoad();
        return;
    }
    if (!m_heldUrl.isEmpty() && info.url().adjusted(QUrl::RemoveFragment) != m_heldUrl) {
        // A refused navigation away from a held file reports a start and a stop of its own.
        // When it came while the file was still loading (a script in its head), the engine
        // ends the file's load with it, cut short: the file is read again, without scripts.
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || !m_busy) {
            return;
        }
        if (!m_restricted) {
            restrictLocalPage(true);
            m_page->load(m_heldUrl);
            return;
        }
        m_busy = false;
        m_httpStatus = 0;
        m_loadError.clear();
        Q_EMIT downloadComplete();
        updateCommandStates();
        Q_EMIT documentComplete(true, location());
        return;
    }
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_busy = true;
        m_readyTold = false;
        m_loadedTold = false;
        m_title.clear();
        m_httpStatus = 0;
        m_loadError.clear();
        Q_EMIT downloadBegin();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // Stopped or replaced by a newer load: no document to hand on.
        m_busy = false;
        Q_EMIT downloadComplete();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A failed load still completes (the page shows an error text), so a job goes on; the
        // job asks how it went.
        m_busy = false;
        recordOutcome(info);
        Q_EMIT downloadComplete();
        updateCommandStates();
        Q_EMIT documentComplete(true, location());
        break;
    }
}

void WebEnginePageView::recordOutcome(const QWebEngineLoadingInfo &info)
{
    m_httpStatus = 0;
    m_loadError.clear();
    const bool http = info.url().scheme().startsWith(QLatin1String("http"));
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        m_httpStatus = info.errorCode();
    } else if (http && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        m_httpStatus = 200;
    }
    if (m_httpStatus >= 400) {
        m_loadError = QStringLiteral("HTTP %1").arg(m_httpStatus);
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        const QString proxy = browserProxyFailureMessage(info.errorCode());
        m_loadError = !proxy.isEmpty()                ? proxy
                      : info.errorString().isEmpty() ? QStringLiteral("error %1").arg(info.errorCode())
                                                     : info.errorString();
    }
}

void WebEnginePageView::onDocumentReady(const QString &scriptUrl)
{
    // Only the earlier moment of the load under way counts; a late message after the full
    // load has nothing to add. The address is the view's (an error page reports its own).
    Q_UNUSED(scriptUrl)
    if (!m_busy || m_pendingLoad || m_readyTold) {
        return;
    }
    m_readyTold = true;
    Q_EMIT navigateComplete(true, location());
    Q_EMIT documentComplete(false, location());
}

void WebEnginePageView::onDocumentLoaded(QStringView reading)
{
    // Only while the load under way is not reported yet.
    if (!m_busy || m_pendingLoad || !m_heldUrl.isEmpty() || m_loadedTold) {
        return;
    }
    m_loadedTold = true;
    // A reading made by the script of an earlier spec is no answer to this one.
    const QString number = QString::number(m_loadReadingId) + QLatin1Char(':');
    if (m_loadSpec && reading.startsWith(number)) {
        m_loadReading = reading.mid(number.size()).toString();
    }
    // The reading serves only the captures asked for right now: later the page may differ.
    QPointer<WebEnginePageView> alive(this);
    Q_EMIT documentLoaded();
    if (alive) {
        m_loadReading.clear();
    }
}

QString WebEnginePageView::pageScriptSource() const
{
    return QString::fromUtf8(kPageJs)
        + QStringLiteral("(%1,%2,%3,%4,%5,%6,%7);")
              .arg(quoted(m_closeToken), quoted(m_readyToken), quoted(m_loadedToken), quoted(m_checkName),
                   m_loadSpec ? QString::fromUtf8(kCaptureJs) : QStringLiteral("null"),
                   m_loadSpec ? specJson(*m_loadSpec) : QStringLiteral("null"),
                   quoted(QString::number(m_loadReadingId)));
}

void WebEnginePageView::setLoadReading(const std::optional<CaptureSpec> &spec)
{
    // Blocks are marked with a token that the page must not know before the capture.
    const std::optional<CaptureSpec> wanted = spec && !spec->blocks ? spec : std::nullopt;
    if (wanted == m_loadSpec) {
        return;
    }
    m_loadSpec = wanted;
    ++m_loadReadingId;
    m_page->scripts().remove(m_pageScript);
    m_pageScript.setSourceCode(pageScriptSource());
    m_page->scripts().insert(m_pageScript);
}

void WebEnginePageView::onCreateWindow()
{
    m_page->runJavaScript(
        QStringLiteral("(function(){var a=document.activeElement;return a&&typeof a.href==='string'?a.href:'';})()"),
        kIsolatedWorld, [v = QPointer(this)](const QVariant &r) {
            if (v) {
                Q_EMIT v->newWindowRequested(r.toString());
            }
        });
}

void WebEnginePageView::updateCommandStates()
{
    const bool canBack = m_page->action(QWebEnginePage::Back)->isEnabled();
    const bool canForward = m_page->action(QWebEnginePage::Forward)->isEnabled();
    if (canForward != m_canForward) {
        m_canForward = canForward;
        Q_EMIT commandStateChanged(1, canForward);
    }
    if (canBack != m_canBack) {
        m_canBack = canBack;
        Q_EMIT commandStateChanged(2, canBack);
    }
}

QString WebEnginePageView::captureScript(const CaptureSpec &spec, const QString &token)
{
    return QString::fromUtf8(kCaptureJs) + QLatin1Char('(') + specJson(spec) + QLatin1Char(',') + quoted(token)
        + QLatin1Char(')');
}

PageSnapshot WebEnginePageView::parseCapture(const QVariant &result, const QString &token)
{
    PageSnapshot snap;
    if (result.typeId() != QMetaType::QVariantMap) {
        return snap;
    }
    const QVariantMap o = result.toMap();
    const QVariantList strings = o.value(QStringLiteral("strings")).toList();
    // A text shared by several fields is converted to CR LF once and then shared.
    QList<QString> lines(strings.size());
    QList<bool> linesDone(strings.size(), false);
    const auto rawAt = [&strings](qint64 i) { return i >= 0 && i < strings.size() ? textOf(strings.at(i)) : QString(); };
    const auto raw = [&rawAt](const QVariant &index) {
        bool ok = false;
        const qint64 i = index.toLongLong(&ok);
        return ok ? rawAt(i) : QString();
    };
    const auto textAt = [&](qint64 i) {
        if (i < 0 || i >= strings.size()) {
            return QString();
        }
        if (!linesDone[i]) {
            lines[i] = crlf(textOf(strings.at(i)));
            linesDone[i] = true;
        }
        return lines.at(i);
    };
    const auto text = [&textAt](const QVariant &index) {
        bool ok = false;
        const qint64 i = index.toLongLong(&ok);
        return ok ? textAt(i) : QString();
    };
    snap.valid = o.value(QStringLiteral("valid")).toBool();
    snap.url = textOf(o.value(QStringLiteral("url")));
    snap.title = textOf(o.value(QStringLiteral("title")));
    snap.hasBody = o.value(QStringLiteral("hasBody")).toBool();
    if (o.contains(QStringLiteral("bodyText"))) {
        snap.bodyText = text(o.value(QStringLiteral("bodyText")));
    }
    const QList<qint64> links = integers(o.value(QStringLiteral("links")).toString());
    snap.links.reserve(links.size() / 3);
    for (qsizetype i = 0; i + 2 < links.size(); i += 3) {
        snap.links.append({rawAt(links.at(i)), textAt(links.at(i + 1)), rawAt(links.at(i + 2))});
    }
    const QVariantList tables = o.value(QStringLiteral("tables")).toList();
    for (const QVariant &v : tables) {
        const QVariantList t = v.toList();
        TableInfo table;
        for (const QVariant &row : t.value(0).toList()) {
            QStringList cells;
            for (const QVariant &c : row.toList()) {
                cells.append(text(c));
            }
            table.rows.append(cells);
        }
        table.innerHTML = textOf(t.value(1));
        table.outerHTML = textOf(t.value(2));
        snap.tables.append(table);
    }
    const QVariantList images = o.value(QStringLiteral("images")).toList();
    constexpr qsizetype kImageFields = 13;
    const QUrl base(snap.url);
    for (qsizetype i = 0; i + kImageFields - 1 < images.size(); i += kImageFields) {
        ImageInfo img{raw(images.at(i)), images.at(i + 1).toInt(), images.at(i + 2).toInt(), raw(images.at(i + 3))};
        QHash<QString, QString> attrs{{QStringLiteral("src"), img.src}, {QStringLiteral("srcset"), raw(images.at(i + 4))}};
        qsizetype k = i + 5;
        for (const char *name : kLazyImageAttributes) {
            attrs.insert(QLatin1String(name), raw(images.at(k++)));
        }
        img.address = pictureAddress(attrs, base);
        // The natural size is the real picture's only when the real picture is the one shown.
        if (raw(images.at(i + 10)) == img.address) {
            img.naturalWidth = images.at(i + 11).toInt();
            img.naturalHeight = images.at(i + 12).toInt();
        }
        snap.images.append(img);
    }
    const QVariantList blocks = o.value(QStringLiteral("blocks")).toList();
    if (!blocks.isEmpty() || o.contains(QStringLiteral("marked"))) {
        const qsizetype count = blocks.size() / 2;
        QList<qsizetype> starts(count, -1);
        QList<qsizetype> ends(count, -1);
        const QString clean = stripMarkers(textOf(o.value(QStringLiteral("marked"))), token, starts, ends);
        snap.blocks.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            ElementInfo el;
            el.tagName = raw(blocks.at(2 * i));
            el.innerText = text(blocks.at(2 * i + 1));
            if (starts[i] >= 0 && ends[i] >= starts[i]) {
                el.innerHTML = clean.mid(starts[i], ends[i] - starts[i]);
            }
            snap.blocks.append(el);
        }
        snap.html = clean;
    } else {
        snap.html = textOf(o.value(QStringLiteral("html")));
    }
    if (o.contains(QStringLiteral("tree"))) {
        readPageModel(integers(o.value(QStringLiteral("tree")).toString()), rawAt, snap);
        const QVariantList meta = o.value(QStringLiteral("meta")).toList();
        for (qsizetype i = 0; i + 1 < meta.size(); i += 2) {
            snap.pageModel.meta.append({raw(meta.at(i)).trimmed().toLower(), raw(meta.at(i + 1)).simplified()});
        }
    }
    snap.selectionText = crlf(textOf(o.value(QStringLiteral("selectionText"))));
    snap.selectionHtml = textOf(o.value(QStringLiteral("selectionHtml")));
    snap.activeElementHref = textOf(o.value(QStringLiteral("activeElementHref")));
    return snap;
}

void WebEnginePageView::capture(const CaptureSpec &spec, CaptureDone done)
{
    // done runs exactly once: with the answer, or with an invalid snapshot on time-out.
    struct Pending {
        CaptureDone done;
        bool finished = false;
    };
    // A reading made at the load event is held only while documentLoaded is emitted.
    if (!m_loadReading.isEmpty() && m_loadSpec && spec == *m_loadSpec) {
        const PageSnapshot snap = parseCapture(QJsonDocument::fromJson(m_loadReading.toUtf8()).toVariant(),
                                               QStringLiteral("qm"));
        if (snap.valid) {
            ++m_loadReadingsServed;
            m_title = snap.title;
            done(snap);
            return;
        }
    }
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    // The token marks blocks in the page for the length of one capture, so a page must not
    // learn it beforehand; a capture without blocks puts nothing in the page and keeps one
    // script text, which the engine then compiles once instead of at every page.
    const QString token = spec.blocks ? randomToken() : QStringLiteral("qm");
    const bool wantHtml = spec.html;
    auto finish = [pending](const PageSnapshot &snap) {
        if (!pending->finished) {
            pending->finished = true;
            pending->done(snap);
        }
    };
    QTimer::singleShot(m_captureTimeoutMs, this, [finish] { finish(PageSnapshot()); });
    const QString script = captureScript(spec, token);
    auto read = [finish, token, wantHtml, v = QPointer(this)](const QVariant &result) {
        PageSnapshot snap = parseCapture(result, token);
        if (!wantHtml) {
            snap.html.clear();
        }
        if (v && snap.valid) {
            v->m_title = snap.title;
        }
        finish(snap);
    };
    auto isolated = [read, script, v = QPointer(this)] {
        if (!v) {
            read(QVariant()); // the view went meanwhile: the capture still answers, invalid
            return;
        }
        ++v->m_isolatedCaptures;
        v->m_page->runJavaScript(script, kIsolatedWorld, read);
    };
    if (m_restricted) {
        isolated();
        return;
    }
    // The page's world first; no answer there (the check failed, the page's scripts are off,
    // or our page script never ran) sends the capture to the isolated world.
    const QString here = QStringLiteral("(function(){var c=window[%1];return typeof c==='function'&&c()?%2:null;})()")
                             .arg(quoted(m_checkName), script);
    m_page->runJavaScript(here, QWebEngineScript::MainWorld, [read, isolated](const QVariant &result) {
        if (result.typeId() == QMetaType::QVariantMap) {
            read(result);
        } else {
            isolated();
        }
    });
}

void WebEnginePageView::runScript(const QString &statement)
{
    m_page->runJavaScript(statement, QWebEngineScript::MainWorld);
}

void WebEnginePageView::evaluate(const QString &expression, std::function<void(const QString &)> done)
{
    auto once = std::make_shared<std::function<void(const QString &)>>(std::move(done));
    auto finish = [once](const QString &value) {
        if (*once) {
            auto f = std::move(*once);
            *once = nullptr;
            f(value);
        }
    };
    QTimer::singleShot(m_captureTimeoutMs, this, [finish] { finish(QString()); });
    m_page->runJavaScript(expression, kIsolatedWorld, [finish](const QVariant &v) { finish(v.toString()); });
}

void WebEnginePageView::back()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebEnginePageView::forward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

void WebEnginePageView::stop()
{
    m_pendingTimer.stop();
    m_pendingLoad = nullptr;
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebEnginePageView::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

} // namespace common
