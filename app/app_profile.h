// The application profile: the per-user initialisation file named after the
// program file (ConfigDir()/<program base name>.ini), where lists such as
// the recent user names are kept. Readable and writable from any thread;
// every write goes through the profile engine, which refuses line breaks.
#pragma once

#include <QString>

QString AppProfilePath();

// The entry's value, or `defaultValue` when the file, section or entry is missing.
QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue = {});
// A null value deletes the entry. False when the file cannot be written or a
// text holds CR, LF or NUL.
bool WriteProfileString(const QString& section, const QString& entry, const QString* value);
