#pragma once

#include "collector/engine/fetch_policy.h"

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;

namespace quillmoss::shell {

// "采集设置": time-outs, retries, polite pauses, parallel fetches and the wait for pages that
// fill in their text by script.
class CollectionSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CollectionSettingsDialog(const engine::FetchPolicy &policy, QWidget *parent = nullptr);

    engine::FetchPolicy policy() const;

private:
    engine::FetchPolicy m_base; // what the dialog does not show (the retry pause) comes from here
    QSpinBox *m_timeout = nullptr;
    QSpinBox *m_retries = nullptr;
    QDoubleSpinBox *m_pauseMin = nullptr;
    QDoubleSpinBox *m_pauseMax = nullptr;
    QSpinBox *m_parallel = nullptr;
    QSpinBox *m_settle = nullptr;
    QSpinBox *m_maxPage = nullptr;
};

} // namespace quillmoss::shell
