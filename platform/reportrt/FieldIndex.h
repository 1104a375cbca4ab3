// Field names to their places, found without regard to letter case in constant
// time: a formula or a report may name thousands of fields, and a search of a
// list per reference would make reading them quadratic.
#pragma once

#include <QHash>
#include <QString>

namespace platform::reportrt {

class FieldIndex {
public:
    // The place of the name, or -1. Names match as QString::compare with
    // Qt::CaseInsensitive matches them (each character case-folded).
    int find(const QString& name) const;

    // Gives the name `place` unless a name equal without case has a place
    // already; returns the place the name has after the call.
    int insert(const QString& name, int place);

    qsizetype size() const { return places_.size(); }

private:
    static QString key(const QString& name);

    QHash<QString, int> places_;
};

}  // namespace platform::reportrt
