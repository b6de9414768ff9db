#include "collector/shell/window/status_panels.h"

#include <QTest>

using quillmoss::shell::StatusPanels;

class TestStatusPanels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first-start notice outlives the browser clearing its status text at a load, and
    // gives way to the next text that says something.
    void aNoticeStaysUntilReplaced()
    {
        StatusPanels bar;
        bar.setNotice(3, "已复制");
        bar.setPanel(3, QString());
        QCOMPARE(bar.panel(3), QString("已复制"));
        bar.setPanel(2, QString());
        bar.setPanel(3, "http://a/1.html");
        QCOMPARE(bar.panel(3), QString("http://a/1.html"));
        bar.setPanel(3, QString());
        QCOMPARE(bar.panel(3), QString());
        bar.setNotice(3, QString()); // no notice: nothing held
        bar.setPanel(3, "x");
        bar.setPanel(3, QString());
        QCOMPARE(bar.panel(3), QString());
    }
};

QTEST_MAIN(TestStatusPanels)
#include "tst_status_panels.moc"
