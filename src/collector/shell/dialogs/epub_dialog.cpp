/*
 * Lets the user arrange chapter files and book details, then packs them into a book::EpubRequest.
 * The constructor lists the names in the given order. It guesses the language from at most the
 * first five chapters and derives the title and output path from the folder. request() reads the
 * list top to bottom, joins each name to the folder, and trims every text field. Once the output
 * path is typed or picked, it stops following the title.
 */
#include "collector/shell/dialogs/epub_dialog.h"

#include "collector/shell/dialogs/dialog_parts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmoss::shell {

namespace {

// Small helper so each button gets its name and caption in one call.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

EpubDialog::EpubDialog(const QString &folder, const QStringList &names, QWidget *parent)
    : QDialog(parent), m_folder(folder), m_list(new QListWidget(this)), m_title(new QLineEdit(this)),
      m_author(new QLineEdit(this)), m_language(new QComboBox(this)), m_cover(new QLineEdit(this)),
      m_output(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmEpub"));
    setWindowTitle(QStringLiteral("生成电子书(EPUB)"));
    resize(760, 520);
    auto *layout = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *count = new QLabel(this);
    count->setObjectName(QStringLiteral("lblChapters"));
    left->addWidget(count);
    m_list->setObjectName(QStringLiteral("lstChapters"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->addItems(names);
    // The count follows the list as chapters are removed (a move takes and reinserts).
    const auto showCount = [this, count] {
        count->setText(QStringLiteral("章节（%1个，按此顺序成书）：").arg(m_list->count()));
    };
    showCount();
    // Both signals are needed. moveSelected takes an item and then reinserts it, so the count dips
    // and comes back. removeSelected only removes rows.
    connect(m_list->model(), &QAbstractItemModel::rowsRemoved, this, showCount);
    connect(m_list->model(), &QAbstractItemModel::rowsInserted, this, showCount);
    left->addWidget(m_list, 1);
    auto *moves = new QHBoxLayout;
    auto *up = button(this, QStringLiteral("cmdUp"), QStringLiteral("上移"));
    auto *down = button(this, QStringLiteral("cmdDown"), QStringLiteral("下移"));
    auto *remove = button(this, QStringLiteral("cmdRemove"), QStringLiteral("移除"));
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addWidget(remove);
    moves->addStretch();
    left->addLayout(moves);
    layout->addLayout(left, 3);
    connect(up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(remove, &QPushButton::clicked, this, &EpubDialog::removeSelected);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    // The title comes from the folder, and the default output path is built from it. The title's
    // textChanged handler rebuilds that path until the user sets one.
    const QString title = book::defaultBookTitle(folder);
    m_title->setObjectName(QStringLiteral("txtTitle"));
    m_title->setText(title);
    m_author->setObjectName(QStringLiteral("txtAuthor"));
    m_language->setObjectName(QStringLiteral("cboLanguage"));
    // The combo is editable, so a tag other than the two listed can be typed; request() reads
    // currentText, not the index.
    m_language->setEditable(true);
    m_language->addItems({QStringLiteral("zh-CN"), QStringLiteral("zh-TW")});
    QStringList paths;
    // names.mid(0, 5) yields fewer paths when there are fewer chapters, and none when names is
    // empty.
    for (const QString &n : names.mid(0, 5)) {
        paths.append(QDir(folder).filePath(n));
    }
    m_language->setCurrentText(book::detectBookLanguage(paths));
    auto *coverRow = new QHBoxLayout;
    m_cover->setObjectName(QStringLiteral("txtCover"));
    m_cover->setPlaceholderText(QStringLiteral("不选则用书名绘制封面"));
    auto *coverPick = button(this, QStringLiteral("cmdCover"), QStringLiteral("浏览…"));
    coverRow->addWidget(m_cover, 1);
    coverRow->addWidget(coverPick);
    auto *outRow = new QHBoxLayout;
    m_output->setObjectName(QStringLiteral("txtOutput"));
    m_output->setText(book::defaultEpubPath(folder, title));
    auto *outPick = button(this, QStringLiteral("cmdOutput"), QStringLiteral("浏览…"));
    outRow->addWidget(m_output, 1);
    outRow->addWidget(outPick);
    form->addRow(QStringLiteral("书名："), m_title);
    form->addRow(QStringLiteral("作者："), m_author);
    form->addRow(QStringLiteral("语言："), m_language);
    form->addRow(QStringLiteral("封面图片："), coverRow);
    form->addRow(QStringLiteral("输出文件："), outRow);
    right->addLayout(form);
    right->addStretch();
    right->addWidget(okCancelButtons(this, QStringLiteral("生成")));
    layout->addLayout(right, 2);

    connect(coverPick, &QPushButton::clicked, this, &EpubDialog::chooseCover);
    connect(outPick, &QPushButton::clicked, this, &EpubDialog::chooseOutput);
    // textEdited fires only on user typing, not on setText. The title handler's own setText
    // therefore never marks the output as edited.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_outputEdited = true; });
    // The output follows the title until the user names it.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!m_outputEdited) {
            m_output->setText(book::defaultEpubPath(m_folder, t));
        }
    });
}

// Gathers the selected rows in ascending order. It does nothing when nothing is selected or when
// the block already touches the edge it would move toward. Moving down handles rows bottom-up, so
// a move never shifts a row that has not moved yet. Moving rows 2 and 3 down goes 3→4, then 2→3,
// keeping their order. Moving rows 1 and 3 up goes 1→0, then 3→2.
void EpubDialog::moveSelected(int by)
{
    QList<int> rows;
    for (const QListWidgetItem *item : m_list->selectedItems()) {
        rows.append(m_list->row(item));
    }
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() || (by < 0 && rows.first() == 0) || (by > 0 && rows.last() == m_list->count() - 1)) {
        return;
    }
    if (by > 0) {
        std::reverse(rows.begin(), rows.end());
    }
    for (int r : rows) {
        QListWidgetItem *item = m_list->takeItem(r);
        m_list->insertItem(r + by, item);
        // A taken item comes back unselected, so it is reselected; repeated clicks then keep
        // moving the same block.
        item->setSelected(true);
    }
}

void EpubDialog::removeSelected()
{
    // selectedItems() returns its list by value before the loop starts. Each row is looked up
    // again because earlier removals shift later rows.
    for (QListWidgetItem *item : m_list->selectedItems()) {
        delete m_list->takeItem(m_list->row(item));
    }
}

void EpubDialog::chooseCover()
{
    // The picker opens in the chapters' folder. Cancelling returns an empty path and leaves the
    // field as it was.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择封面图片"), m_folder,
                                                      QStringLiteral("图片 (*.jpg *.jpeg *.png *.gif *.svg)"));
    if (!path.isEmpty()) {
        m_cover->setText(path);
    }
}

void EpubDialog::chooseOutput()
{
    // The save picker starts from the current output path. A chosen path also stops the output
    // following the title.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存电子书"), m_output->text(),
                                                      QStringLiteral("EPUB 电子书 (*.epub)"));
    if (!path.isEmpty()) {
        m_output->setText(path);
        m_outputEdited = true;
    }
}

// chapterFiles follow the list's current top-to-bottom order. An empty cover field gives an empty
// coverPath.
book::EpubRequest EpubDialog::request() const
{
    book::EpubRequest r;
    for (int i = 0; i < m_list->count(); ++i) {
        r.chapterFiles.append(QDir(m_folder).filePath(m_list->item(i)->text()));
    }
    r.title = m_title->text().trimmed();
    r.author = m_author->text().trimmed();
    r.language = m_language->currentText().trimmed();
    r.coverPath = m_cover->text().trimmed();
    r.output = m_output->text().trimmed();
    return r;
}

} // namespace quillmoss::shell
