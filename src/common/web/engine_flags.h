#pragma once

namespace common {

// Adds the browser engine's switches the programs rely on to QTWEBENGINE_CHROMIUM_FLAGS,
// keeping the switches already there. The engine reads them once, when it starts (with the
// first web profile or page): call before that; later calls change nothing.
//
// A page nobody sees (the command line's, a minimised window's) keeps its timers running on
// time. Otherwise they wait for the next full second, and a chapter that a script fills in
// a few steps would look settled between two steps and be saved half.
void addBrowserEngineFlags();

} // namespace common
