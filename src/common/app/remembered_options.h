#pragma once

#include <QString>

// Options a window remembers between sessions, one ini file per program in the user's
// configuration folder.
namespace common {

bool rememberedOption(const QString &program, const QString &key, bool fallback);
void rememberOption(const QString &program, const QString &key, bool value);
int rememberedNumber(const QString &program, const QString &key, int fallback);
void rememberNumber(const QString &program, const QString &key, int value);

} // namespace common
