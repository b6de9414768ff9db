// The "采集设置" dialog: shows the policy, gives back what the user set, keeps the pause
// range in order.
#include "collector/shell/dialogs/collection_settings_dialog.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>

using quillmoss::engine::FetchPolicy;
using quillmoss::shell::CollectionSettingsDialog;

class TstCollectionSettingsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editsThePolicy()
    {
        FetchPolicy start;
        start.retryBaseMs = 123; // not shown, kept
        CollectionSettingsDialog d(start);
        QCOMPARE(d.windowTitle(), QString("采集设置"));
        auto *timeout = d.findChild<QSpinBox *>("pageTimeout");
        auto *parallel = d.findChild<QSpinBox *>("parallelPerHost");
        auto *settle = d.findChild<QSpinBox *>("settleLimit");
        auto *pauseMin = d.findChild<QDoubleSpinBox *>("pauseMin");
        auto *pauseMax = d.findChild<QDoubleSpinBox *>("pauseMax");
        QVERIFY(timeout && parallel && settle && pauseMin && pauseMax && d.findChild<QSpinBox *>("retries"));
        QCOMPARE(timeout->value(), 60);
        QCOMPARE(settle->value(), 10);
        QCOMPARE(parallel->maximum(), 8);
        QCOMPARE(d.policy(), start);

        timeout->setValue(0);
        parallel->setValue(4);
        pauseMin->setValue(2);
        QCOMPARE(pauseMax->value(), 2.0); // the maximum follows the minimum up
        pauseMax->setValue(1);
        QCOMPARE(pauseMin->value(), 1.0); // and the minimum follows the maximum down
        const FetchPolicy p = d.policy();
        QCOMPARE(p.pageTimeoutSec, 0);
        QCOMPARE(p.parallelPerHost, 4);
        QCOMPARE(p.pauseMinSec, 1.0);
        QCOMPARE(p.pauseMaxSec, 1.0);
        QCOMPARE(p.retryBaseMs, 123);
    }
};

QTEST_MAIN(TstCollectionSettingsDialog)
#include "tst_collection_settings_dialog.moc"
