/*
 * Carries out the browse menu's commands on a WebView: history moves, stop and reload, fixed home
 * and search pages, in-page highlighting, scrolling and blocking dialogs. Every command does
 * nothing when the view is null, and find also needs a prompter. bindHistoryItems keeps the
 * forward and back items enabled only while the view reports that those moves are possible.
 */
#include "collector/shell/menus/browser_commands.h"

#include "collector/shell/site.h"
#include "common/prompter.h"
#include "common/web/web_view.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWidget>

namespace quillmoss::shell {

BrowserCommands::BrowserCommands(common::WebView *web, common::Prompter *prompter, QObject *parent)
    : QObject(parent), m_web(web), m_prompter(prompter)
{
}

void BrowserCommands::forward()
{
    if (m_web) {
        m_web->forward();
    }
}

void BrowserCommands::back()
{
    if (m_web) {
        m_web->back();
    }
}

void BrowserCommands::stop()
{
    if (m_web) {
        m_web->stop();
    }
}

void BrowserCommands::refresh()
{
    if (m_web) {
        m_web->reload();
    }
}

void BrowserCommands::find()
{
    if (!m_prompter) {
        return;
    }
    // The prompter returns an optional answer. A cancelled prompt (no value) and an empty answer
    // both leave the page untouched.
    const auto answer = m_prompter->input(QStringLiteral("请输入要在浏览页面中查找的文字:"), QStringLiteral("查找"));
    if (answer && !answer->isEmpty()) {
        findAndHighlight(*answer);
    }
}

// The script gathers text nodes first and replaces them afterwards, so the walker never visits
// spans it has just added. Text inside SCRIPT, STYLE, NOSCRIPT and TEXTAREA is skipped. Matches
// ignore case, and each one becomes a silver span that holds the typed word rather than the page's
// own casing. The script returns the number of matches.
QString BrowserCommands::highlightScript(const QString &word)
{
    // The word goes in as a JSON string literal, so no page or user text becomes script.
    const QByteArray arr = QJsonDocument(QJsonArray{word}).toJson(QJsonDocument::Compact);
    // Dropping the first and last bytes strips the array brackets and leaves a quoted, escaped
    // literal. For example, ab"c becomes ["ab\"c"] and then "ab\"c".
    const QString literal = QString::fromUtf8(arr.mid(1, arr.size() - 2));
    return QStringLiteral(
               "(function(w){"
               "if(!w||!document.body)return 0;"
               "var lw=w.toLowerCase(),n=0,nodes=[],"
               "it=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT,null);"
               "for(var t=it.nextNode();t;t=it.nextNode()){"
               "var p=t.parentNode&&t.parentNode.nodeName;"
               "if(p!=='SCRIPT'&&p!=='STYLE'&&p!=='NOSCRIPT'&&p!=='TEXTAREA')nodes.push(t);}"
               "nodes.forEach(function(t){"
               "var s=t.nodeValue,ls=s.toLowerCase(),at=ls.indexOf(lw);"
               "if(at<0)return;"
               "var f=document.createDocumentFragment(),from=0;"
               "while(at>=0){"
               "if(at>from)f.appendChild(document.createTextNode(s.substring(from,at)));"
               "var m=document.createElement('span');m.style.background='SILVER';"
               "m.appendChild(document.createTextNode(w));f.appendChild(m);n++;"
               "from=at+w.length;at=ls.indexOf(lw,from);}"
               "if(from<s.length)f.appendChild(document.createTextNode(s.substring(from)));"
               "t.parentNode.replaceChild(f,t);});"
               "return n;})(%1);")
        .arg(literal);
}

void BrowserCommands::findAndHighlight(const QString &word)
{
    if (m_web && !word.isEmpty()) {
        m_web->runScript(highlightScript(word));
    }
}

void BrowserCommands::home()
{
    if (m_web) {
        m_web->navigate(site::homePage());
    }
}

void BrowserCommands::search()
{
    if (m_web) {
        m_web->navigate(site::searchPage());
    }
}

void BrowserCommands::scrollDown()
{
    if (m_web) {
        // Each call scrolls down once by kScrollStep pixels. Repeated scrolling needs repeated
        // calls.
        m_web->runScript(QStringLiteral("window.scrollBy(0,%1);").arg(kScrollStep));
    }
}

// Both items start disabled until the view reports its state. In the signal, command 1 drives the
// forward item and command 2 the back item. Null items are left alone, and the connection ends
// when this object is destroyed.
void BrowserCommands::bindHistoryItems(QAction *forwardItem, QAction *backItem)
{
    if (!m_web) {
        return;
    }
    if (forwardItem) {
        forwardItem->setEnabled(false);
    }
    if (backItem) {
        backItem->setEnabled(false);
    }
    connect(m_web, &common::WebView::commandStateChanged, this, [forwardItem, backItem](int command, bool enabled) {
        if (command == 1 && forwardItem) {
            forwardItem->setEnabled(enabled);
        } else if (command == 2 && backItem) {
            backItem->setEnabled(enabled);
        }
    });
}

// Sets these window functions to null in whatever document is loaded when the script runs. A page
// that calls one of them afterwards gets a script error instead of a dialog or a new window.
QString BrowserCommands::blockPopupsScript()
{
    return QStringLiteral("window.alert=null;window.confirm=null;window.showModaldialog=null;window.open=null;");
}

void BrowserCommands::blockPopups()
{
    if (m_web) {
        m_web->runScript(blockPopupsScript());
    }
}

} // namespace quillmoss::shell
