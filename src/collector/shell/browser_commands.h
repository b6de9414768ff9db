#pragma once

#include <QObject>
#include <QString>

class QAction;
class QTimer;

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

private:
    common::WebView *m_web;
    common::Prompter *m_prompter;
};

// Closes stray pop-up windows while on: once a second, one top-level window that is a
// pop-up of a page (a window titled "Internet Explorer", or one marked with the property
// "pagePopup") is asked to close.
class PopupCloser final : public QObject {
    Q_OBJECT
public:
    explicit PopupCloser(QObject *parent = nullptr);

    QTimer *timer() const { return m_timer; }
    void setEnabled(bool on);
    bool isEnabled() const;
    // One tick; true when a window was asked to close.
    bool tick();

private:
    QTimer *m_timer;
};

} // namespace quillmoss::shell
