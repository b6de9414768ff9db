/*
 * Tests the extractor's main window, built by each test from fakes: a recording web view, a
 * scripted prompter, a fixed clock and random source, and optionally a fixed list of open browser
 * tabs. The checks cover control names and captions, geometry measured in twips and converted with
 * px, the splitter, the address box and drops onto it, the options panel, the save-folder check,
 * focus rules and what start() loads into the address list. Every test builds its own Rig, so each
 * gets a fresh window and temporary program folder. Settings go to a temporary folder chosen in
 * initTestCase, so a stored option carries from one Rig to the next.
 */
#include "extractor/ui/frmmain.h"

#include "common/net/http_client.h"
#include "common/text/ansi_file.h"
#include "common/web/open_browsers.h"
#include "fake_web_view.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using tendril::ui::Frmmain;
using tendril::ui::px;

namespace {

// Reports whatever list holds as the open tabs; a test fills list before calling start().
class FixedBrowsers final : public common::OpenBrowsers {
public:
    QList<common::BrowserTab> tabs() override { return list; }
    QList<common::BrowserTab> list;
};

} // namespace

class TstTendrilFrmmain : public QObject {
    Q_OBJECT

    struct Rig {
        FakeWebView view;
        ScriptedPrompter prompter;
        common::HttpClient http;
        FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
        // The random source returns 0.5.
        FixedRandom random{{0.5}};
        FixedBrowsers browsers;
        // The rig owns the fakes the window borrows, and w is declared last so it is destroyed
        // first; the window therefore never outlives the view, prompter, client, clock, random
        // source or open-browser list it was handed.
        QTemporaryDir dir;
        std::unique_ptr<Frmmain> w;

        Rig(bool withBrowsers = false)
        {
            view.setAutoComplete(false);
            Frmmain::Parts p;
            p.view = &view;
            p.prompter = &prompter;
            p.http = &http;
            p.clock = &clock;
            p.random = &random;
            // Open tabs are offered only when the rig is built with true, which
            // startFillsTheAddressList does.
            p.openBrowsers = withBrowsers ? &browsers : nullptr;
            // The temporary folder is where start() reads favorites.ini, and where Txt_dir starts.
            p.programFolder = dir.path();
            // A stand-in for the browser widget, with an inner widget that takes the focus.
            auto *browser = new QWidget;
            auto *inner = new QWidget(browser);
            inner->setObjectName("browserInner");
            inner->setFocusPolicy(Qt::StrongFocus);
            p.browser = browser;
            w = std::make_unique<Frmmain>(p);
        }
        template <typename T> T *find(const char *name) const
        {
            // Searches the whole window by objectName. A missing name is logged so a failed lookup
            // is easy to spot; the caller receives null.
            T *c = w->findChild<T *>(QLatin1String(name));
            if (!c) {
                qWarning("no control %s", name);
            }
            return c;
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // The window remembers its options in the user's settings: here, in a folder of ours.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void enhancedBoxIsRemembered()
    {
        {
            // The first window is destroyed at the closing brace, before the next Rig reads the
            // setting.
            Rig r;
            auto *box = r.find<QCheckBox>("Check_enhanced");
            QCOMPARE(box->text(), QString::fromUtf8("增强识别"));
            // Checked by default, and options() follows the box at once.
            QVERIFY(box->isChecked());
            QVERIFY(r.w->options().enhanced);
            box->setChecked(false);
            QVERIFY(!r.w->options().enhanced);
        }
        Rig again;
        QVERIFY(!again.find<QCheckBox>("Check_enhanced")->isChecked());
        // Rechecking the box returns the stored setting to its default for the tests after this
        // one; the third Rig confirms it was kept.
        again.find<QCheckBox>("Check_enhanced")->setChecked(true);
        Rig third;
        QVERIFY(third.w->options().enhanced);
    }

    void controlsAndDefaults()
    {
        Rig r;
        QCOMPARE(r.w->objectName(), QString("Frmmain"));
        QCOMPARE(r.find<QLabel>("Lab_url")->text(), QString::fromUtf8("起始页网址："));
        const QStringList buttons{"Cmd_goto", "Cmd_tiqu", "Cmd_save", "Cmd_next", "Cmd_setup"};
        const QStringList captions{"转到(&G)", "提取(&O)", "保存(&S)", "下一页(&N)", "设置(&O)"};
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(r.find<QPushButton>(qPrintable(buttons[i]))->text(), captions[i]);
        }
        QCOMPARE(r.find<QPushButton>("Cmd_tiqu")->toolTip(),
                 QString::fromUtf8("智能提取网页正文，适合正文字数相对其它内容多的网页"));
        for (const char *name : {"WebBrowser1", "imgSizeH", "Text1", "Lab_bt", "Frame1", "Lab_close", "Txt_dir"}) {
            QVERIFY2(r.find<QWidget>(name), name);
        }
        QCOMPARE(r.find<QLineEdit>("Txt_Next")->text(), QString::fromUtf8("下一页"));
        QVERIFY(!r.find<QLineEdit>("Txt_gjz_0")->isEnabled());
        QVERIFY(!r.find<QLineEdit>("Txt_gjz_1")->isEnabled());
        // Default states of Check1_0 through Check1_4, in the order the options() fields are
        // checked below.
        const bool checked[] = {true, false, false, false, true};
        const QStringList boxCaptions{"屏蔽/不屏蔽", "静默模式/应答模式", "重新排版/不用重排", "自定义条件提取", "标准/极速"};
        for (int i = 0; i < 5; ++i) {
            auto *box = r.find<QCheckBox>(qPrintable(QString("Check1_%1").arg(i)));
            QCOMPARE(box->isChecked(), checked[i]);
            QCOMPARE(box->text(), boxCaptions[i]);
        }
        const tendril::core::Options o = r.w->options();
        QVERIFY(o.blockPopups && !o.silentMode && !o.reflow && !o.customCondition && o.standardEngine);
        QCOMPARE(r.w->windowTitle(), tendril::core::defaultCaption());
        // The text box speaks CR LF to the logic.
        r.w->setText("a\r\nb");
        QCOMPARE(r.w->text(), QString("a\r\nb"));
    }

    void layout()
    {
        Rig r;
        // At px's scale, 15 twips make one pixel. Controls anchored to the right are measured from
        // 18000; for example, Cmd_goto sits at x = px(12750).
        r.w->resize(1200, 800); // 18000 × 12000 twips
        r.w->show();
        QCOMPARE(r.find<QPushButton>("Cmd_goto")->geometry(), QRect(px(18000 - 5250), 0, px(1000), px(300)));
        QCOMPARE(r.find<QPushButton>("Cmd_next")->geometry(), QRect(px(18000 - 2250), 0, px(1200), px(300)));
        // Width 18000 − 6500 = 11500 twips.
        QCOMPARE(r.find<QComboBox>("Combo1")->geometry(), QRect(px(1200), 0, px(18000 - 6500), px(300)));
        // One row taller than the original panel: "增强识别".
        QCOMPARE(r.find<QFrame>("Frame1")->geometry(), QRect(px(18000 - 3200), px(320), px(3150), px(3585 + 375)));
        // The status label is pinned 300 twips above the bottom, at 11700.
        QCOMPARE(r.find<QLabel>("Lab_bt")->geometry(), QRect(0, px(12000 - 300), px(18000), px(255)));
        // The bar starts at two thirds of the height: 12000 × 2/3 = 8000. The browser fills from
        // 320 down to it, and Text1 from 8060 to 360 twips above the bottom, a height of 3580.
        QCOMPARE(r.find<QWidget>("imgSizeH")->geometry(), QRect(0, px(8000), px(18000), px(60)));
        QCOMPARE(r.find<QWidget>("WebBrowser1")->geometry(), QRect(0, px(320), px(18000), px(8000 - 320)));
        QCOMPARE(r.find<QWidget>("Text1")->geometry(), QRect(0, px(8060), px(18000), px(12000 - 8000 - 60 - 360)));
        // Below the least size the layout keeps the least size.
        r.w->resize(300, 100);
        QCOMPARE(r.find<QPushButton>("Cmd_setup")->geometry().x(), px(12870 - 1050));
        QCOMPARE(r.find<QWidget>("imgSizeH")->geometry().y(), px(2000));
    }

    void splitterDrag()
    {
        Rig r;
        r.w->resize(1200, 800);
        r.w->show();
        QWidget *bar = r.find<QWidget>("imgSizeH");
        QWidget *text = r.find<QWidget>("Text1");
        // A press at y = 2 and a move to y = −98 drag the bar up 100 pixels, which is 1500 twips.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 2));
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 2 - 100), bar->mapToGlobal(QPointF(10, -98)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        // Bar at 8000 − 1500 = 6500; the browser shrinks to 6500 − 320 = 6180, and Text1 starts 60
        // twips below the bar, at 6560.
        QCOMPARE(bar->y(), px(8000 - 1500));
        QCOMPARE(r.find<QWidget>("WebBrowser1")->height(), px(6500 - 320));
        QCOMPARE(text->y(), px(6560));
        // Far up or far down, the bar stops 1200 twips from either end.
        QMouseEvent up(QEvent::MouseMove, QPointF(10, -5000), bar->mapToGlobal(QPointF(10, -5000)), Qt::NoButton,
                       Qt::LeftButton, {});
        QApplication::sendEvent(bar, &up);
        QCOMPARE(bar->y(), px(1200));
        QMouseEvent down(QEvent::MouseMove, QPointF(10, 5000), bar->mapToGlobal(QPointF(10, 5000)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(bar, &down);
        QCOMPARE(bar->y(), px(12000 - 1200));
        // A resize puts it back.
        r.w->resize(1200, 801);
        QCOMPARE(bar->y(), px(12015 * 2 / 3));
    }

    void addressBox()
    {
        Rig r;
        r.w->show();
        auto *combo = r.find<QComboBox>("Combo1");
        combo->setFocus();
        // Keys go to the focused box, as the keyboard sends them, not to its line edit.
        QTest::keyClicks(combo, "http://t/1.html");
        // Typing alone opens nothing; Return does. Return on an empty box adds no navigation.
        QVERIFY(r.view.navigations.isEmpty());
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(r.view.navigations, QStringList({"http://t/1.html"}));
        QCOMPARE(r.w->workflow()->targetUrl(), QString("http://t/1.html"));
        combo->lineEdit()->clear();
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(r.view.navigations.size(), 1);
        // Picking an entry of the list opens it.
        combo->setCurrentIndex(1);
        Q_EMIT combo->activated(1);
        QCOMPARE(r.view.navigations.last(), combo->itemText(1));
        QTest::mouseClick(r.find<QPushButton>("Cmd_goto"), Qt::LeftButton);
        QCOMPARE(r.view.navigations.size(), 3);
    }

    void dropOnAddressBox()
    {
        Rig r;
        r.w->show();
        QLineEdit *edit = r.find<QComboBox>("Combo1")->lineEdit();
        auto drop = [&](QMimeData *data) {
            QDropEvent e(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ControlModifier);
            // Straight to the window's filter: outside a real drag, the application holds drops back.
            QVERIFY(static_cast<QObject *>(r.w.get())->eventFilter(edit, &e));
            QCOMPARE(e.dropAction(), Qt::CopyAction);
        };
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/books/a/b.htm")});
        drop(&files);
        QCOMPARE(edit->text(), QString("file:///books/a/b.htm"));
        QCOMPARE(r.view.navigations, QStringList({"file:///books/a/b.htm", "file:///books/a/b.htm"}));
        QMimeData text;
        text.setText("http://t/dropped.html");
        drop(&text);
        QCOMPARE(r.view.navigations.last(), QString("http://t/dropped.html"));
    }

    void optionsPanel()
    {
        Rig r;
        r.w->show();
        auto *frame = r.find<QFrame>("Frame1");
        QVERIFY(frame->isVisible());
        // Cmd_setup toggles the panel, and Lab_close hides it.
        QTest::mouseClick(r.find<QPushButton>("Cmd_setup"), Qt::LeftButton);
        QVERIFY(!frame->isVisible());
        QTest::mouseClick(r.find<QPushButton>("Cmd_setup"), Qt::LeftButton);
        QVERIFY(frame->isVisible());
        QTest::mouseClick(r.find<QLabel>("Lab_close"), Qt::LeftButton);
        QVERIFY(!frame->isVisible());
        QTest::mouseClick(r.find<QPushButton>("Cmd_setup"), Qt::LeftButton);
        auto *custom = r.find<QCheckBox>("Check1_3");
        // The custom-condition box enables and disables both keyword boxes.
        custom->setChecked(true);
        QVERIFY(r.find<QLineEdit>("Txt_gjz_0")->isEnabled());
        QVERIFY(r.find<QLineEdit>("Txt_gjz_1")->isEnabled());
        custom->setChecked(false);
        QVERIFY(!r.find<QLineEdit>("Txt_gjz_1")->isEnabled());
    }

    void saveFolderBox()
    {
        Rig r;
        r.w->show();
        // The window must be active for focus moves to reach its controls.
        QApplication::setActiveWindow(r.w.get());
        QVERIFY(QTest::qWaitForWindowActive(r.w.get()));
        auto *dirBox = r.find<QLineEdit>("Txt_dir");
        auto *next = r.find<QLineEdit>("Txt_Next");
        dirBox->setFocus();
        dirBox->setText(r.dir.path() + "/books");
        next->setFocus();
        // Leaving the box creates a folder one level below an existing one, adds a trailing slash
        // and copies the text into the tooltip.
        QM_TRY_COMPARE(dirBox->text(), r.dir.path() + "/books/");
        QVERIFY(QFileInfo(r.dir.path() + "/books").isDir());
        QCOMPARE(dirBox->toolTip(), dirBox->text());
        QVERIFY(r.prompter.messages.isEmpty());
        dirBox->setFocus();
        // Here the parent folder is missing too, so the path is refused with a message and the
        // focus is put back in the box.
        dirBox->setText(r.dir.path() + "/no/such/place");
        next->setFocus();
        QM_TRY_COMPARE(r.prompter.messages, QStringList({QString::fromUtf8("输入目录非法，请重输!     ")}));
        QM_TRY_VERIFY(dirBox->hasFocus());
    }

    void leavingTheBrowserFocusesTheAddressBox()
    {
        Rig r;
        r.w->show();
        QApplication::setActiveWindow(r.w.get());
        QVERIFY(QTest::qWaitForWindowActive(r.w.get()));
        auto *inner = r.find<QWidget>("browserInner");
        auto *combo = r.find<QComboBox>("Combo1");
        inner->setFocus();
        QVERIFY(inner->hasFocus());
        // Focus that leaves the browser for Cmd_tiqu lands in the address box instead. A move from
        // the browser to Text1 is allowed.
        r.find<QPushButton>("Cmd_tiqu")->setFocus();
        QVERIFY(combo->hasFocus());
        inner->setFocus();
        r.find<QPlainTextEdit>("Text1")->setFocus();
        QVERIFY(r.find<QPlainTextEdit>("Text1")->hasFocus());
    }

    void startFillsTheAddressList()
    {
        Rig r(true);
        // Two favorites in an ANSI file with CR LF line ends.
        QVERIFY(common::writeAnsiFile(r.dir.path() + "/favorites.ini", QString("http://fav/1\r\nhttp://fav/2\r\n")));
        r.browsers.list = {{"http://open/a", "A", ""}, {"http://open/b", "B", ""}};
        r.w->start();
        QCOMPARE(r.find<QLineEdit>("Txt_dir")->text(), r.dir.path() + "/");
        // start() first opens about:blank.
        QCOMPARE(r.view.navigations, QStringList({"about:blank"}));
        auto *combo = r.find<QComboBox>("Combo1");
        // Six items: two already present at indexes 0 and 1, the two favorites at 2 and 3, and the
        // two open tabs at 4 and 5. The last tab becomes current and is opened.
        QM_TRY_COMPARE(combo->count(), 6);
        QCOMPARE(combo->itemText(2), QString("http://fav/1"));
        QCOMPARE(combo->itemText(5), QString("http://open/b"));
        QCOMPARE(combo->currentText(), QString("http://open/b"));
        QCOMPARE(r.view.navigations, QStringList({"about:blank", "http://open/b"}));
    }

private:
    QTemporaryDir m_settingsDir;
};

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TstTendrilFrmmain)
#include "tst_tendril_frmmain.moc"
