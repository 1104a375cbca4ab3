// The key of a name is its case-folded form, code point by code point, which
// is what a case-insensitive QString comparison compares.
#include "platform/reportrt/FieldIndex.h"

namespace platform::reportrt {

QString FieldIndex::key(const QString& name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        folded += QStringView(QChar::fromUcs4(QChar::toCaseFolded(c)));
    }
    return folded;
}

int FieldIndex::find(const QString& name) const
{
    return places_.value(key(name), -1);
}

int FieldIndex::insert(const QString& name, int place)
{
    QString k = key(name);
    if (const auto it = places_.constFind(k); it != places_.constEnd())
        return *it;
    places_.insert(std::move(k), place);
    return place;
}

}  // namespace platform::reportrt
