#pragma once

#include <QSize>
#include <QWidget>

class QLabel;
class QScrollBar;

namespace quillmoss::shell {

// The image viewer Picture1(0): the picture Image1(0) at its natural size, moved by the scroll
// bars HScroll1 and VScroll1.
class FileViewer final : public QWidget {
    Q_OBJECT
public:
    explicit FileViewer(QWidget *parent = nullptr);

    // Loads the picture; a file that cannot be loaded leaves the previous picture. Returns
    // whether the picture changed.
    bool showPicture(const QString &path);
    QSize pictureSize() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Centres or scrolls the picture for the viewer's present size; a new picture starts at
    // the scroll bars' origin, a resize keeps their positions where it can.
    void placePicture(bool fromOrigin);

    QWidget *m_area = nullptr;
    QLabel *m_image = nullptr;
    QScrollBar *m_hscroll = nullptr;
    QScrollBar *m_vscroll = nullptr;
};

} // namespace quillmoss::shell
