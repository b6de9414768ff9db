#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace common {
class Prompter;
class WebView;
} // namespace common

namespace quillmoss::shell {

// The help menu: help topics, the maker's site and forum, mail to the maker, the updater
// and the about box. The desktop services sit behind two functions so tests can watch them.
class HelpCommands final : public QObject {
    Q_OBJECT
public:
    // installFolder: the executable's folder. Programs and help live there, never in the
    // per-user data folder.
    HelpCommands(QString installFolder, common::WebView *web, common::Prompter *prompter, QObject *parent = nullptr);

    // Opens a file or mail address with the desktop; false when nothing took it.
    std::function<bool(const QUrl &)> openUrl;
    // Starts a program without arguments, not waiting for it; false when it did not start.
    std::function<bool(const QString &)> startProgram;

    void helpTopics();
    void openSite();
    void openForum();
    void mailAuthor();
    void checkUpdate();
    void about();

    static QString updateQuestion();
    static QString aboutText();
    QString updaterPath() const;
    // help.chm beside the executable or in the install prefix's share/quillmoss; "" when none.
    QString helpFile() const;

private:
    void navigate(const QString &url);

    QString m_folder;
    common::WebView *m_web;
    common::Prompter *m_prompter;
};

} // namespace quillmoss::shell
