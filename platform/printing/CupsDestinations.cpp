// The destination list over libcups: fetched with cupsGetDests2, searched and
// marked in memory, stored with cupsSetDests2.
#include "platform/printing/CupsDestinations.h"

#include "platform/printing/DefaultPrinter.h"

#include <cups/cups.h>

#include <utility>

namespace platform::printing {

namespace {

// "name/instance" split as the printing system writes it; no instance is a null pointer.
struct SplitName {
    QByteArray name;
    QByteArray instance;
    bool hasInstance = false;
};

SplitName splitName(const QString& full)
{
    const QByteArray utf8 = full.toUtf8();
    const qsizetype slash = utf8.indexOf('/');
    if (slash < 0)
        return {utf8, {}, false};
    // Splits at the first slash: "laser/draft" gives "laser" and "draft". "laser/" gives an empty
    // instance with the flag set, which keeps it distinct from plain "laser".
    return {utf8.left(slash), utf8.mid(slash + 1), true};
}

QString fullName(const cups_dest_t& dest)
{
    QString name = QString::fromUtf8(dest.name);
    if (dest.instance)
        name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
    return name;
}

QString lastErrorText()
{
    return QString::fromUtf8(cupsLastErrorString());
}

}  // namespace

CupsDestinations::~CupsDestinations()
{
    cupsFreeDests(count_, dests_);
}

// The source is left with a count of 0 and a null pointer, so its destructor does not free the
// array a second time.
CupsDestinations::CupsDestinations(CupsDestinations&& other) noexcept
    : count_(std::exchange(other.count_, 0)), dests_(std::exchange(other.dests_, nullptr))
{
}

CupsDestinations& CupsDestinations::operator=(CupsDestinations&& other) noexcept
{
    // Without this test, moving a list onto itself would free the array and then keep the pointer
    // to it.
    if (this != &other) {
        cupsFreeDests(count_, dests_);
        count_ = std::exchange(other.count_, 0);
        dests_ = std::exchange(other.dests_, nullptr);
    }
    return *this;
}

CupsDestinations CupsDestinations::fetch()
{
    CupsDestinations list;
    // The list owns the array from here on, so its destructor also cleans up when the check below
    // throws.
    list.count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &list.dests_);
    // An empty list is either a scheduler without printers (it answers "not
    // found") or no answer at all; only the second is a failure.
    const ipp_status_t status = cupsLastError();
    // Successful statuses lie below the redirection codes, so the comparison catches redirections
    // and errors alike. A list with entries is returned whatever the status.
    if (list.count_ == 0 && status >= IPP_STATUS_REDIRECTION_OTHER_SITE && status != IPP_STATUS_ERROR_NOT_FOUND)
        throw DefaultPrinterError(DefaultPrinterFailure::Unavailable, {}, lastErrorText());
    return list;
}

void CupsDestinations::add(const QString& name)
{
    const SplitName split = splitName(name);
    // cupsAddDest may move the array and returns the new count, so both members are updated
    // together; pointers into the old array must not be used afterwards.
    count_ =
        cupsAddDest(split.name.constData(), split.hasInstance ? split.instance.constData() : nullptr, count_, &dests_);
}

QStringList CupsDestinations::names() const
{
    QStringList result;
    for (int i = 0; i < count_; ++i)
        result << fullName(dests_[i]);
    return result;
}

QString CupsDestinations::defaultName() const
{
    for (int i = 0; i < count_; ++i) {
        if (dests_[i].is_default)
            return fullName(dests_[i]);
    }
    return {};
}

std::optional<QString> CupsDestinations::markDefault(const QString& name)
{
    const SplitName split = splitName(name);
    // Also turns away a name such as "/draft", which has nothing before the slash.
    if (split.name.isEmpty())
        return std::nullopt;
    // The result points into dests_ rather than to a copy, so setting its flag below changes the
    // list that save() later writes.
    cups_dest_t* chosen =
        cupsGetDest(split.name.constData(), split.hasInstance ? split.instance.constData() : nullptr, count_, dests_);
    if (!chosen)
        return std::nullopt;
    // Old marks are cleared only after the name was found, and before the new one is set; the
    // other order would wipe the new mark too.
    for (int i = 0; i < count_; ++i)
        dests_[i].is_default = 0;
    chosen->is_default = 1;
    return fullName(*chosen);
}

void CupsDestinations::save(const QString& printer) const
{
    // cupsSetDests2 returns 0 on success; the error text is read at once, before another CUPS call
    // can replace it.
    if (cupsSetDests2(CUPS_HTTP_DEFAULT, count_, dests_) != 0)
        throw DefaultPrinterError(DefaultPrinterFailure::WriteFailed, printer, lastErrorText());
}

}  // namespace platform::printing
