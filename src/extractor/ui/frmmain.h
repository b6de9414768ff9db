#pragma once

#include "extractor/core/window_port.h"
#include "extractor/core/workflow.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace common {
class OpenBrowsers;
}

namespace tendril::ui {

// Twips of the layout to pixels (15 twips a pixel at 96 dpi).
constexpr int px(int twips) { return twips / 15; }

// The extractor's window: address row, browser, splitter, text box, status line and the
// options panel. It binds the controls to the page walk and lays them out.
class Frmmain final : public QWidget, public core::WindowPort {
    Q_OBJECT
public:
    struct Parts {
        common::WebView *view = nullptr;
        QWidget *browser = nullptr; // shows the view's page; becomes WebBrowser1
        common::Prompter *prompter = nullptr;
        common::HttpClient *http = nullptr;
        common::Clock *clock = nullptr;
        common::RandomSource *random = nullptr;
        common::OpenBrowsers *openBrowsers = nullptr; // may be null
        QString programFolder;  // "favorites.ini" and the fast engine's page copy
        QString saveFolder;     // the first save folder; "": the program folder
    };

    explicit Frmmain(const Parts &parts, QWidget *parent = nullptr);
    ~Frmmain() override;

    // Blank page, save folder, address list from "favorites.ini" and the open browsers.
    void start();

    core::Workflow *workflow() const { return m_flow.get(); }

    // core::WindowPort
    core::Options options() const override;
    QString text() const override;
    void setText(const QString &text) override;
    void setCaption(const QString &caption) override;
    void setAddress(const QString &address) override;
    void setStatusText(const QString &text) override;
    void focusNextName() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildOptionsPanel();
    void layoutControls();
    void placeSplitter(int topTwips);
    void gotoAddress();
    void dropOnAddress(class QDropEvent *event);
    void onFocusChanged(QWidget *old, QWidget *now);
    void checkSaveFolder();
    void syncKeywordBoxes();

    Parts m_parts;
    std::unique_ptr<core::Workflow> m_flow;

    QLabel *m_labUrl = nullptr;
    QComboBox *m_combo = nullptr;
    QPushButton *m_goto = nullptr;
    QPushButton *m_tiqu = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_setup = nullptr;
    QWidget *m_browser = nullptr;
    QFrame *m_splitter = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_status = nullptr;
    QFrame *m_frame = nullptr;
    QLabel *m_close = nullptr;
    QLineEdit *m_dir = nullptr;
    QLineEdit *m_nextName = nullptr;
    QLineEdit *m_keyword[2] = {nullptr, nullptr};
    QLabel *m_keywordTail = nullptr;
    QCheckBox *m_check[5] = {};
    QCheckBox *m_enhanced = nullptr;

    int m_splitterTop = 0; // twips
    int m_dragStartY = 0;  // pixels, within the bar
    bool m_checkingFolder = false;
};

} // namespace tendril::ui
