#pragma once

#include <QObject>
#include <QString>

class QAction;

namespace common {
class Prompter;
class WebView;
} // namespace common

namespace quillmoss::shell {

// The browse menu's commands on the embedded browser: back and forward, stop, refresh,
// find and highlight, the maker's home page, web search, a scroll step.
class BrowserCommands final : public QObject {
    Q_OBJECT
public:
    static constexpr int kScrollStep = 30; // pixels per click

    BrowserCommands(common::WebView *web, common::Prompter *prompter, QObject *parent = nullptr);

    void forward();
    void back();
    void stop();
    void refresh();
    // Asks for a word and gives every occurrence on the page a silver background.
    void find();
    void findAndHighlight(const QString &word);
    void home();
    void search();
    void scrollDown();

    // The script that marks every occurrence of word, letter case ignored, with the word
    // itself in a silver span.
    static QString highlightScript(const QString &word);

    // Keeps the forward and back items enabled as the browser's history allows.
    void bindHistoryItems(QAction *forwardItem, QAction *backItem);

    // Option 6 on the page shown: its scripts can no longer open a window or a dialog. (The
    // view itself never opens another window, and it shows no script dialog once a page has
    // started loading, so there is no pop-up window left to close.)
    void blockPopups();
    static QString blockPopupsScript();

private:
    common::WebView *m_web;
    common::Prompter *m_prompter;
};

} // namespace quillmoss::shell
