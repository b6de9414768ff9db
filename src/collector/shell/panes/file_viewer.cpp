/*
 * Shows one picture at its natural size, with scroll bars that appear only on an axis where the
 * picture overflows the viewer. showPicture loads a pixmap into the label and places it from the
 * scroll origin, and resizeEvent places it again while keeping the scroll positions. Both go
 * through placePicture, which asks files::placeOnAxis, once per axis, for either a centring offset
 * or a scroll range with its steps. Scrolling moves the label inside the area widget, with no
 * scroll area involved.
 */
#include "collector/shell/panes/file_viewer.h"

#include "collector/files/picture_layout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>

namespace quillmoss::shell {

FileViewer::FileViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1_0"));
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("Picture1_0_area"));
    m_area->setAutoFillBackground(true);
    m_image = new QLabel(m_area);
    m_image->setObjectName(QStringLiteral("Image1_0"));
    m_hscroll = new QScrollBar(Qt::Horizontal, this);
    m_hscroll->setObjectName(QStringLiteral("HScroll1"));
    m_vscroll = new QScrollBar(Qt::Vertical, this);
    m_vscroll->setObjectName(QStringLiteral("VScroll1"));
    m_hscroll->hide();
    m_vscroll->hide();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_area, 0, 0);
    grid->addWidget(m_vscroll, 0, 1);
    grid->addWidget(m_hscroll, 1, 0);

    // The label's left edge sits at minus the scroll value, so at value 40 the picture's column 40
    // shows at the area's left edge; the other coordinate stays as it is.
    connect(m_hscroll, &QScrollBar::valueChanged, this, [this](int v) { m_image->move(-v, m_image->y()); });
    connect(m_vscroll, &QScrollBar::valueChanged, this, [this](int v) { m_image->move(m_image->x(), -v); });
}

bool FileViewer::showPicture(const QString &path)
{
    QPixmap pm;
    if (!pm.load(path)) {
        return false;
    }
    m_image->setPixmap(pm);
    m_image->resize(pm.size());
    placePicture(true);
    return true;
}

void FileViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With no picture loaded there is nothing to place, so a resize does no more than the base
    // class.
    if (m_image->pixmap().isNull()) {
        return;
    }
    placePicture(false);
}

QSize FileViewer::pictureSize() const { return m_image->size(); }

void FileViewer::placePicture(bool fromOrigin)
{
    // The viewer's own size decides, as the picture box's inner size did.
    const QSize viewer = size();
    const QSize picture = m_image->size();
    const auto h = files::placeOnAxis(viewer.width(), picture.width());
    const auto v = files::placeOnAxis(viewer.height(), picture.height());
    m_hscroll->setVisible(h.scrollVisible);
    m_vscroll->setVisible(v.scrollVisible);
    if (h.scrollVisible) {
        m_hscroll->setRange(0, h.maximum);
        // qMax keeps each step at least 1, whatever placeOnAxis returns.
        m_hscroll->setSingleStep(qMax(1, h.smallStep));
        m_hscroll->setPageStep(qMax(1, h.largeStep));
        if (fromOrigin) {
            m_hscroll->setValue(0);
        }
    }
    if (v.scrollVisible) {
        m_vscroll->setRange(0, v.maximum);
        m_vscroll->setSingleStep(qMax(1, v.smallStep));
        m_vscroll->setPageStep(qMax(1, v.largeStep));
        if (fromOrigin) {
            m_vscroll->setValue(0);
        }
    }
    // A hidden bar's axis uses the centring offset. A shown bar's axis uses the bar's value, which
    // setRange has already clamped into 0..maximum, so a resize that shrinks the overflow pulls
    // the picture back rather than leaving it past its end.
    m_image->move(h.scrollVisible ? -m_hscroll->value() : h.offset, v.scrollVisible ? -m_vscroll->value() : v.offset);
}

} // namespace quillmoss::shell
