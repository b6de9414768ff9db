#pragma once

#include "collector/text/find_replace.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quillmoss::shell {

// The find and replace window " 查找替换": modeless, owned by the main window, destroyed when
// closed. Its state (position of the last match, counters) lives for one opening.
class Frmfind final : public QDialog {
    Q_OBJECT
public:
    Frmfind(engine::EditorBuffer &editor, common::Prompter &prompter, text::FolderFiles *files, QWidget *owner);
    ~Frmfind() override;

    text::FindReplace &logic() { return *m_logic; }

    QComboBox *combo(int i) const { return m_combo[i]; }
    QCheckBox *check(int i) const { return m_check[i]; }
    QPushButton *button(int i) const { return m_button[i]; }

    void clickFind();
    void clickReplace();
    void clickReplaceAll();

private:
    void readOptions();
    void showState();
    void regexToggled(bool on);

    std::unique_ptr<text::FindReplace> m_logic;
    QComboBox *m_combo[3] = {};
    QCheckBox *m_check[4] = {};
    QPushButton *m_button[4] = {};
    QLabel *m_label[3] = {};
};

} // namespace quillmoss::shell
