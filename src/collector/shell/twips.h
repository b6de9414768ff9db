#pragma once

#include <QtMath>

namespace quillmoss::shell {

// Window measures of the original layout are in twips: 1440 per inch, 15 per pixel at 96 dpi.
inline int twipsToPixels(int twips, qreal dpi = 96.0) { return qRound(twips * dpi / 1440.0); }
inline int pixelsToTwips(int pixels, qreal dpi = 96.0) { return qRound(pixels * 1440.0 / dpi); }

} // namespace quillmoss::shell
