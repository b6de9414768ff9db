#pragma once

// Where the image viewer puts a picture along one axis, and what its scroll bar shows.
namespace quillmoss::files {

struct AxisPlacement {
    int offset = 0;          // left (or top) of the picture inside the viewer
    bool scrollVisible = false;
    int maximum = 0;
    int smallStep = 0;
    int largeStep = 0;
};

// A picture narrower than the viewer is centred without a scroll bar; a wider one starts at 0
// with a scroll bar reaching 255 pixels past its far edge.
inline AxisPlacement placeOnAxis(int viewerExtent, int pictureExtent)
{
    AxisPlacement p;
    if (pictureExtent < viewerExtent) {
        p.offset = (viewerExtent - pictureExtent) / 2;
        return p;
    }
    p.scrollVisible = true;
    p.maximum = pictureExtent - viewerExtent + 255;
    p.smallStep = pictureExtent / 20;
    p.largeStep = pictureExtent / 10;
    return p;
}

} // namespace quillmoss::files
