#pragma once

#include <QString>

namespace common::ui {

// Names the running program to the desktop: its application name (which also names its
// per-user data folder), its desktop entry, and its window icon from the icon theme, where
// an installed copy put it. Without a desktop icon theme, action icons fall back to
// Adwaita's.
void identifyProgram(const QString &name);

} // namespace common::ui
