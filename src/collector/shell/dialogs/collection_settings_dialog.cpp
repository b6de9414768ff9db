/*
 * Builds the "采集设置" form from a fetch policy and reads it back as a new policy. The constructor
 * normalizes the given policy once, puts each shown field in its own spin box, and keeps the two
 * pause boxes ordered against each other. policy() starts from the stored base copy, so fields
 * without a box pass through unchanged. It then overwrites the shown fields from the boxes and
 * normalizes again. It reads the boxes whenever it is called, whether or not the dialog was
 * accepted.
 */
#include "collector/shell/dialogs/collection_settings_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillmoss::shell {

namespace {

// When zeroText is given, Qt shows it instead of the number while the box sits at its minimum.
// Every caller here that passes zeroText uses lo = 0, so a value of 0 shows as that word.
QSpinBox *intBox(const char *name, int lo, int hi, int value, const QString &zeroText = QString())
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(lo, hi);
    box->setValue(value);
    if (!zeroText.isEmpty()) {
        box->setSpecialValueText(zeroText);
    }
    return box;
}

// Seconds from 0 to 3600 in half-second steps, with one decimal shown and kept.
QDoubleSpinBox *secondsBox(const char *name, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 3600);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setValue(value);
    return box;
}

} // namespace

CollectionSettingsDialog::CollectionSettingsDialog(const engine::FetchPolicy &policy, QWidget *parent)
    : QDialog(parent), m_base(policy)
{
    setObjectName(QStringLiteral("frmcollect"));
    setWindowTitle(QStringLiteral("采集设置"));
    // The boxes start from the normalized copy, while m_base keeps the policy exactly as passed;
    // policy() normalizes again on the way out.
    const engine::FetchPolicy p = policy.normalized();
    m_timeout = intBox("pageTimeout", 0, 3600, p.pageTimeoutSec, QStringLiteral("不限"));
    m_retries = intBox("retries", 0, 10, p.retries);
    m_pauseMin = secondsBox("pauseMin", p.pauseMinSec);
    m_pauseMax = secondsBox("pauseMax", p.pauseMaxSec);
    // The range starts at 1, so this form cannot set per-host parallelism to zero.
    m_parallel = intBox("parallelPerHost", 1, engine::FetchPolicy::kMaxParallel, p.parallelPerHost);
    m_settle = intBox("settleLimit", 0, 600, p.settleLimitSec, QStringLiteral("不等待"));
    m_maxPage = intBox("maxPageMB", 0, 4096, p.maxPageMB, QStringLiteral("不限"));
    // The maximum never falls below the minimum.
    connect(m_pauseMin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // The two handlers cannot ping-pong. With min 1.0 and max 3.0, setting min to 5 raises max
        // to 5. The max handler then checks 5 > 5, which is false, and stops.
        if (m_pauseMax->value() < v) {
            m_pauseMax->setValue(v);
        }
    });
    connect(m_pauseMax, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_pauseMin->value() > v) {
            m_pauseMin->setValue(v);
        }
    });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("网页载入超时（秒，0 为不限）："), m_timeout);
    form->addRow(QStringLiteral("失败后重试次数："), m_retries);
    auto *pauses = new QHBoxLayout;
    pauses->addWidget(m_pauseMin);
    pauses->addWidget(new QLabel(QStringLiteral("至")));
    pauses->addWidget(m_pauseMax);
    form->addRow(QStringLiteral("同一网站两次请求间隔（秒）："), pauses);
    form->addRow(QStringLiteral("专业采集同一网站并行数："), m_parallel);
    form->addRow(QStringLiteral("等待动态内容（秒）："), m_settle);
    form->addRow(QStringLiteral("网页大小上限（MB，0 为不限）："), m_maxPage);

    // This text only informs the user; no box on this form sets the retry schedule it describes.
    auto *note = new QLabel(QStringLiteral("网络错误、超时、429 和 5xx 会在 2 秒、8 秒……后重试；"
                                           "其他 4xx 不重试。采集失败的网址仍未勾选，以红色标出。"));
    note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

// Copying m_base first keeps every field the form does not show; only the seven boxed fields come
// from the widgets.
engine::FetchPolicy CollectionSettingsDialog::policy() const
{
    engine::FetchPolicy p = m_base;
    p.pageTimeoutSec = m_timeout->value();
    p.retries = m_retries->value();
    p.pauseMinSec = m_pauseMin->value();
    p.pauseMaxSec = m_pauseMax->value();
    p.parallelPerHost = m_parallel->value();
    p.settleLimitSec = m_settle->value();
    p.maxPageMB = m_maxPage->value();
    return p.normalized();
}

} // namespace quillmoss::shell
