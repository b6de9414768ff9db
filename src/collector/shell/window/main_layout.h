#pragma once

#include <QHash>
#include <QRect>
#include <QString>

class QWidget;

namespace quillmoss::shell {

// The main window's layout, worked out in twips. Client coordinates are those of the whole
// window below its menu bar (the toolbar takes the first 315 twips); apply() moves them
// into the central widget.
struct MainLayout {
    // The smallest outer size of the window.
    static constexpr int kMinWidthTwips = 14370;
    static constexpr int kMinHeightTwips = 10110;
    // Height the original's toolbar took above the top bar.
    static constexpr int kToolbarTwips = 315;
    // The status bar and the gap above it.
    static constexpr int kBottomTwips = 360;

    // objectName -> rectangle in client twips; a pane missing from visible is hidden.
    QHash<QString, QRect> rects;
    QHash<QString, bool> visible;

    bool isVisible(const QString &name) const { return visible.value(name, false); }
    QRect rect(const QString &name) const { return rects.value(name); }

    // SW and SH: client width and height in twips. option2: browser half shown; option3:
    // editor half shown; editorShown: the editor rather than the image viewer is up.
    // labelWidths: the widths of the top bar's two labels in twips.
    static MainLayout compute(int sw, int sh, bool option2, bool option3, bool editorShown, int filterLabelWidth = 1000,
                              int nextLabelWidth = 1400);
};

} // namespace quillmoss::shell
