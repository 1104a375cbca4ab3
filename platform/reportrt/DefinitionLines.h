// The line level of report definition files: sections, "key = value" lines
// and items with ";"-separated attributes (see DefinitionFile.h).
#pragma once

#include <QString>
#include <vector>

namespace platform::reportrt {

struct SourceLine {
    int number = 0;  // 1-based line in the file
    QString key;     // as written; compared without case
    QString value;   // after the first "=", trimmed; in [query] the whole line
    bool hasValue = false;
};

struct Section {
    int number = 0;  // line of its "[name]"
    QString name;    // in lower case
    std::vector<SourceLine> lines;
};

// A line that is neither a section, a comment nor "key = value"; the caller
// turns it into the error that names the file.
struct LineError {
    int line = 0;
    QString message;
};
// Splits the text into sections; throws LineError.
std::vector<Section> splitSections(const QString& text);

// "main; name=value; flag" with ";;" standing for ";".
struct Attribute {
    QString name;  // lower case
    QString value;
    bool hasValue = false;
};
struct Item {
    QString main;
    std::vector<Attribute> attributes;
};
Item splitItem(const QString& value);

}  // namespace platform::reportrt
