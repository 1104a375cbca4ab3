// Private-profile (INI) settings files: read a value, write one while keeping every
// other line, comment and line ending of the file as it was.
//
// Sections and keys match without case; blanks around keys and values do not count, and
// one pair of matching quotes around a value is removed. Files are UTF-8; a line that is
// not valid UTF-8 is read as Windows-1252.
#pragma once

#include <QString>

namespace platform::vb {

// The first matching key of the sections of that name, in file order; the default when
// the file, section or key is missing. A key with an empty value gives "".
QString readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& filePath);

// Replaces the key's first occurrence in place, or adds it at the end of its section, or
// adds the section at the end of the file (the file is created when missing; its folder
// is not). Returns false, leaving the file as it was, when the file cannot be replaced,
// or when the section, key or value cannot be written as one line (a line break, a key
// with "=", or a section with "]").
bool writeProfileString(const QString& section, const QString& key, const QString& value, const QString& filePath);

}  // namespace platform::vb
