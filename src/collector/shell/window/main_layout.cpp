/*
 * Computes the main window's control rectangles in twips from the window size sw by sh, the two
 * view options, whether the editor bar shows, and two label widths. The top bar is laid out left
 * to right from Combo1, each control placed after the previous one's right edge, with Text3_5
 * filling the space up to the button Cmdurl. The panes Frame1_1..6 are then placed or hidden
 * according to the option combination. Inner controls get rects in their pane's coordinates,
 * derived from the pane heights stored just before. The result maps control names to rects and
 * visibility flags.
 */
#include "collector/shell/window/main_layout.h"

#include "collector/shell/twips.h"

#include <QWidget>

namespace quillmoss::shell {

namespace {
QString frame(int i) { return QStringLiteral("Frame1_%1").arg(i); }
QString text3(int i) { return QStringLiteral("Text3_%1").arg(i); }
} // namespace

MainLayout MainLayout::compute(int sw, int sh, bool option2, bool option3, bool editorShown, int filterLabelWidth,
                               int nextLabelWidth)
{
    MainLayout l;
    // full is the height left below the top bar, and h is half of it. For example, sh 9000 gives
    // full 7700 and h 3850.
    const int h = (sh - 1300) / 2;
    const int full = sh - 1300;

    // Top bar.
    const int w0 = sw - 45;
    l.rects.insert(frame(0), QRect(0, 315, w0, 615));
    l.visible.insert(frame(0), true);
    const int cmdurlLeft = w0 - 1380;
    l.rects.insert(QStringLiteral("Cmdurl"), QRect(cmdurlLeft, 200, 1300, 300));
    const int comboLeft = 660;
    const QRect combo(comboLeft, 200, qRound(0.32 * w0), 300);
    l.rects.insert(QStringLiteral("Combo1"), combo);
    const int filterLabelLeft = combo.x() + combo.width() + 85;
    l.rects.insert(QStringLiteral("Label1_1"), QRect(filterLabelLeft, 245, filterLabelWidth, 255));
    // Text3_0 starts 1080 twips after the filter label's left edge, whatever filterLabelWidth is,
    // and takes 24.7% of w0.
    const QRect t0(filterLabelLeft + 1080, 200, qRound(0.247 * w0), 300);
    l.rects.insert(text3(0), t0);
    const int nextLabelLeft = t0.x() + t0.width() + 105;
    l.rects.insert(QStringLiteral("Label1_2"), QRect(nextLabelLeft, 245, nextLabelWidth, 255));
    const int t5Left = nextLabelLeft + nextLabelWidth;
    // Text3_5 fills up to 90 twips left of Cmdurl, with its width clamped to 0. For example, sw
    // 12045 and nextLabelWidth 500 give Cmdurl at 10620, Text3_5 at 9234, and a width of 1296.
    l.rects.insert(text3(5), QRect(t5Left, 200, qMax(0, cmdurlLeft - 90 - t5Left), 300));

    // With neither option set, the panes get visibility flags but no rects, and the inner controls
    // are skipped.
    if (!option2 && !option3) {
        // A state the options menu never allows: the panes show where they are.
        for (int i = 1; i <= 6; ++i) {
            l.visible.insert(frame(i), true);
        }
        return l;
    }

    const int leftW = 3735;
    const int rightLeft = 3780;
    const int rightW = sw - 3840;
    const int innerW = sw - 4035;
    auto place = [&l](const QString &name, const QRect &r) {
        l.rects.insert(name, r);
        l.visible.insert(name, true);
    };
    auto hide = [&l](const QString &name) { l.visible.insert(name, false); };

    // With both options, the left column stacks Frame1_1 over Frame1_2, each h high. The right
    // column stacks Frame1_3 (h high), the 615-high bar Frame1_4, the editor Frame1_5 (h-1230
    // high) and the 615-high bar Frame1_6.
    if (option2 && option3) {
        place(frame(1), QRect(0, 940, leftW, h));
        place(frame(2), QRect(0, 940 + h, leftW, h));
        place(frame(3), QRect(rightLeft, 940, rightW, h));
        place(frame(4), QRect(rightLeft, 940 + h, rightW, 615));
        const int editorTop = 940 + h + 620;
        place(frame(5), QRect(rightLeft, editorTop, rightW, h - 1230));
        place(frame(6), QRect(rightLeft, editorTop + (h - 1230) + 5, rightW, 615));
    } else if (option2) {
        place(frame(1), QRect(0, 940, leftW, full));
        hide(frame(2));
        place(frame(3), QRect(rightLeft, 940, rightW, full));
        hide(frame(4));
        hide(frame(5));
        hide(frame(6));
    } else {
        hide(frame(1));
        place(frame(2), QRect(0, 940, leftW, full));
        hide(frame(3));
        hide(frame(4));
        // sh-1915 is full minus 615, which leaves room for the 615-high Frame1_6 placed 5 twips
        // below Frame1_5.
        const int height5 = editorShown ? sh - 1915 : full;
        place(frame(5), QRect(rightLeft, 940, rightW, height5));
        if (editorShown) {
            place(frame(6), QRect(rightLeft, 940 + height5 + 5, rightW, 615));
        } else {
            hide(frame(6));
        }
    }

    // Inner controls, in their pane's coordinates.
    const bool only2 = option2 && !option3;
    const bool only3 = option3 && !option2;
    l.rects.insert(QStringLiteral("List1"), QRect(120, 240, leftW - 240, only2 ? sh - 2000 : h - 650));
    l.rects.insert(QStringLiteral("File1"), QRect(120, 1700, leftW - 240, only3 ? sh - 3300 : h - 2000));
    // When frame 3 got no rect (option 3 alone), value() gives a default QRect of height 0.
    const int pane3 = l.rects.value(frame(3)).height();
    l.rects.insert(QStringLiteral("WebBrowser1"), QRect(120, 240, innerW, pane3 - 370));
    const int pane5 = l.rects.value(frame(5)).height();
    l.rects.insert(QStringLiteral("Text1"), QRect(120, 240, innerW, only3 ? sh - 2230 : pane5 - 315));
    const QRect viewer(120, 240, innerW, pane5 - 315);
    l.rects.insert(QStringLiteral("Picture1_0"), viewer);
    // Both scroll bars are 255 twips thick, along the viewer's bottom and right edges. Each is
    // shortened by 255 so they meet without overlapping at the corner.
    l.rects.insert(QStringLiteral("HScroll1"),
                   QRect(0, viewer.height() - 255, viewer.width() - 255, 255));
    l.rects.insert(QStringLiteral("VScroll1"), QRect(viewer.width() - 255, 0, 255, viewer.height() - 255));

    // Marker bar.
    const int w4 = rightW;
    l.rects.insert(QStringLiteral("Cmdtxt"), QRect(w4 - 1380, 200, 1300, 300));
    const int check0Left = w4 - 4320;
    l.rects.insert(QStringLiteral("Check1_0"), QRect(check0Left, 220, 1635, 225));
    l.rects.insert(QStringLiteral("Check1_1"), QRect(w4 - 2640, 220, 1110, 225));
    // The two marker fields split evenly what lies left of Check1_0 after 1770 twips, clamped to
    // 0, with a 120-twip gap between them.
    const int markerW = qMax(0, (check0Left - 1770) / 2);
    const int marker1Left = 810;
    l.rects.insert(text3(1), QRect(marker1Left, 200, markerW, 300));
    l.rects.insert(text3(2), QRect(marker1Left + markerW + 120, 200, markerW, 300));

    // Naming bar.
    const int w6 = rightW;
    l.rects.insert(QStringLiteral("Cmdsave"), QRect(w6 - 1380, 200, 1300, 300));
    const int t3Left = 1080;
    // Text3_3 and Text3_4 take half of the naming bar's width after 7860 and 7900 twips
    // respectively, each clamped to 0, with 50 twips between them.
    const int t3W = qMax(0, (w6 - 7860) / 2);
    l.rects.insert(text3(3), QRect(t3Left, 200, t3W, 300));
    l.rects.insert(text3(4), QRect(t3Left + t3W + 50, 200, qMax(0, (w6 - 7900) / 2), 300));
    return l;
}

} // namespace quillmoss::shell
