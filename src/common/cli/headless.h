#pragma once

#include <QString>

namespace common::cli {

// Prepares the process for Qt WebEngine without a window, before the application object
// exists: the offscreen platform, no GPU, and no sandbox when running as root (Chromium
// refuses its sandbox then). Settings the user made in the environment are kept.
void prepareHeadless();

// Standard output and error as UTF-8 bytes.
void printOut(const QString &text);
void printErr(const QString &text);

} // namespace common::cli
