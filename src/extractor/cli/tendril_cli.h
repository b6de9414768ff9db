#pragma once

namespace tendril::cli {

// tendril started with arguments: `extract` or `walk` without a window; returns the exit
// code.
int tendrilMain(int argc, char *argv[]);

} // namespace tendril::cli
