/*
 * Builds the modeless find and replace dialog as a front end over text::FindReplace, which holds
 * the search state and works on the editor and prompter. Each button click first copies the combos
 * and check boxes into m_logic->options through readOptions, then calls the matching logic method.
 * The logic calls back through onStateChanged, which relabels the find button and enables replace.
 * Through onRemember it adds used texts to the history combos.
 */
#include "collector/shell/forms/frmfind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmoss::shell {

namespace {
const QString kFind = QStringLiteral("查找(&F)");
const QString kNext = QStringLiteral("下一个(&F)");
} // namespace

Frmfind::Frmfind(engine::EditorBuffer &editor, common::Prompter &prompter, text::FolderFiles *files, QWidget *owner)
    : QDialog(owner), m_logic(std::make_unique<text::FindReplace>(editor, prompter, files))
{
    setObjectName(QStringLiteral("Frmfind"));
    setWindowTitle(QStringLiteral(" 查找替换"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *grid = new QGridLayout;
    const QString labels[3] = {QStringLiteral("找什么(&L)"), QStringLiteral("替换成(&W)"), QStringLiteral("查找方向(&X)")};
    for (int i = 0; i < 3; ++i) {
        m_label[i] = new QLabel(labels[i], this);
        m_label[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        m_combo[i] = new QComboBox(this);
        m_combo[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        m_combo[i]->setMinimumWidth(260);
        m_label[i]->setBuddy(m_combo[i]);
        grid->addWidget(m_label[i], i, 0);
        grid->addWidget(m_combo[i], i, 1);
    }
    for (int i = 0; i < 2; ++i) {
        // The find and replace combos are editable but NoInsert, so their items come only from the
        // two presets and from onRemember.
        m_combo[i]->setEditable(true);
        m_combo[i]->setInsertPolicy(QComboBox::NoInsert);
        m_combo[i]->addItems({QStringLiteral("^回车符"), QStringLiteral("^制表位")});
        // Index -1 with empty edit text means no preset is chosen at the start.
        m_combo[i]->setCurrentIndex(-1);
        m_combo[i]->setEditText(QString());
    }
    m_combo[2]->addItems({QStringLiteral("全文"), QStringLiteral("向前"), QStringLiteral("向后")});
    m_combo[2]->setCurrentIndex(0);
    m_combo[0]->setEditText(editor.selectedText());

    const QString checks[4] = {QStringLiteral("区分大小写  (&B)"), QStringLiteral("整字匹配    (&P)"),
                               QStringLiteral("查找整个目录(&M)"), QStringLiteral("正则表达式支持(&Z)")};
    auto *checkBox = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_check[i] = new QCheckBox(checks[i], this);
        m_check[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        checkBox->addWidget(m_check[i]);
    }
    grid->addLayout(checkBox, 3, 0, 1, 2);

    const QString buttons[4] = {kFind, QStringLiteral("替换(&R)"), QStringLiteral("全部替换(&A)"), QStringLiteral("取消(&C)")};
    auto *buttonBox = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_button[i] = new QPushButton(buttons[i], this);
        m_button[i]->setObjectName(QStringLiteral("Cmdfind_%1").arg(i));
        // With autoDefault off, Enter triggers only the default find button.
        m_button[i]->setAutoDefault(false);
        buttonBox->addWidget(m_button[i]);
    }
    buttonBox->addStretch();
    m_button[0]->setDefault(true);
    // Replace starts disabled; showState decides when it comes on.
    m_button[1]->setEnabled(false);

    auto *top = new QHBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(buttonBox);

    // Any change to the find text, whether typed or picked from the list, is reported to the
    // logic.
    connect(m_combo[0], &QComboBox::editTextChanged, this, [this] {
        m_logic->findTextEdited();
    });
    connect(m_check[3], &QCheckBox::toggled, this, &Frmfind::regexToggled);
    connect(m_button[0], &QPushButton::clicked, this, &Frmfind::clickFind);
    connect(m_button[1], &QPushButton::clicked, this, &Frmfind::clickReplace);
    connect(m_button[2], &QPushButton::clicked, this, &Frmfind::clickReplaceAll);
    connect(m_button[3], &QPushButton::clicked, this, &QDialog::close);

    m_logic->onStateChanged = [this] { showState(); };
    m_logic->onRemember = [this](const QString &find, const QString &replacement) {
        // Adding an item must not count as editing the find text.
        const QSignalBlocker b0(m_combo[0]);
        const QSignalBlocker b1(m_combo[1]);
        // Saves the typed texts and puts them back afterwards, since adding an item may replace a
        // combo's edit text.
        const QString f = m_combo[0]->currentText();
        const QString r = m_combo[1]->currentText();
        m_combo[0]->addItem(find);
        m_combo[1]->addItem(replacement);
        m_combo[0]->setEditText(f);
        m_combo[1]->setEditText(r);
    };
}

Frmfind::~Frmfind() = default;

void Frmfind::readOptions()
{
    text::FindOptions &o = m_logic->options;
    o.findText = m_combo[0]->currentText();
    o.replaceText = m_combo[1]->currentText();
    // qBound turns a missing selection, index -1, into 0, the first direction.
    o.direction = static_cast<text::FindDirection>(qBound(0, m_combo[2]->currentIndex(), 2));
    o.matchCase = m_check[0]->isChecked();
    o.option1 = m_check[1]->isChecked();
    o.option2 = m_check[2]->isChecked();
    o.regex = m_check[3]->isChecked();
}

void Frmfind::showState()
{
    m_button[0]->setText(m_logic->findIsNext() ? kNext : kFind);
    // Regex mode keeps replace enabled whatever the logic reports.
    m_button[1]->setEnabled(m_logic->replaceEnabled() || m_check[3]->isChecked());
}

void Frmfind::regexToggled(bool on)
{
    m_check[1]->setText(on ? QStringLiteral("匹配所有    (&P)") : QStringLiteral("整字匹配    (&P)"));
    m_check[2]->setText(on ? QStringLiteral("匹配多行    (&M)") : QStringLiteral("查找整个目录(&M)"));
    m_label[0]->setText(on ? QStringLiteral("表达式(&L)") : QStringLiteral("找什么(&L)"));
    // Replace all is unavailable while regex is on; the two option boxes keep feeding option1 and
    // option2 under their new captions.
    m_button[2]->setEnabled(!on);
    // Reapplies the replace button rule now that the regex box has changed.
    showState();
}

void Frmfind::clickFind()
{
    readOptions();
    m_logic->find();
    // Returns focus to the dialog after the action.
    activateWindow();
}

void Frmfind::clickReplace()
{
    readOptions();
    m_logic->replace();
    activateWindow();
}

void Frmfind::clickReplaceAll()
{
    readOptions();
    m_logic->replaceAll();
    activateWindow();
}

} // namespace quillmoss::shell
