/*
 * Reads and writes remembered booleans and integers in one ini file per program under the user
 * scope, always with the same organization name. Each call opens its own QSettings object, so
 * nothing is held between calls.
 */
#include "common/app/remembered_options.h"

#include <QSettings>

namespace common {

bool rememberedOption(const QString &program, const QString &key, bool fallback)
{
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillmoss"), program);
    return s.value(key, fallback).toBool();
}

void rememberOption(const QString &program, const QString &key, bool value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillmoss"), program);
    s.setValue(key, value);
}

int rememberedNumber(const QString &program, const QString &key, int fallback)
{
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillmoss"), program);
    // toInt fails when the stored value is not a number, for example after a hand edit; then the
    // fallback is returned instead of 0.
    bool ok = false;
    const int value = s.value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

void rememberNumber(const QString &program, const QString &key, int value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillmoss"), program);
    s.setValue(key, value);
}

} // namespace common
