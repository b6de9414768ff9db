#pragma once

#include <QString>

namespace quillmoss::cli {

// quillmoss started with arguments: runs the command without a window and returns the exit
// code. programFolder is asked once the application object exists.
int collectorMain(int argc, char *argv[], QString (*programFolder)());

} // namespace quillmoss::cli
