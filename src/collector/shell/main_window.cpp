#include "collector/shell/main_window.h"

#include "collector/shell/version.h"

#include <QPlainTextEdit>

namespace quillmoss::shell {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frmmain"));
    setWindowTitle(versionCaption());
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Text1"));
    setCentralWidget(m_editor);
    resize(900, 640);
}

} // namespace quillmoss::shell
