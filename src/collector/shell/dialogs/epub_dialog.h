#pragma once

#include "collector/book/epub_writer.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace quillmoss::shell {

// "生成电子书(EPUB)": the chapters in book order (movable, removable), the book's title,
// author, language and cover, and the output file.
class EpubDialog final : public QDialog {
    Q_OBJECT
public:
    // folder: the chapters' folder; names: its chapter files in book order.
    EpubDialog(const QString &folder, const QStringList &names, QWidget *parent = nullptr);

    book::EpubRequest request() const;
    QListWidget *chapterList() const { return m_list; }
    void moveSelected(int by);
    void removeSelected();

private:
    void chooseCover();
    void chooseOutput();

    QString m_folder;
    QListWidget *m_list;
    QLineEdit *m_title;
    QLineEdit *m_author;
    QComboBox *m_language;
    QLineEdit *m_cover;
    QLineEdit *m_output;
    bool m_outputEdited = false;
};

} // namespace quillmoss::shell
