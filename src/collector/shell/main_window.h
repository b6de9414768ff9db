#pragma once

#include <QMainWindow>

class QPlainTextEdit;

namespace quillmoss::shell {

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

private:
    QPlainTextEdit *m_editor = nullptr;
};

} // namespace quillmoss::shell
