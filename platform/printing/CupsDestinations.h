// The printing system's list of destinations (printers and their instances,
// "name" or "name/instance"), owned and freed as one value. Fetching asks the
// scheduler and saving stores the user's choices (for root: the machine's);
// everything in between works on the list in memory.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct cups_dest_s;

namespace platform::printing {

class CupsDestinations {
public:
    CupsDestinations() = default;
    ~CupsDestinations();
    CupsDestinations(CupsDestinations&& other) noexcept;
    CupsDestinations& operator=(CupsDestinations&& other) noexcept;
    CupsDestinations(const CupsDestinations&) = delete;
    CupsDestinations& operator=(const CupsDestinations&) = delete;

    // The destinations the scheduler and the option files name. A scheduler
    // that has no printers gives an empty list; one that cannot be reached
    // throws DefaultPrinterError (Unavailable) with the printing system's text.
    static CupsDestinations fetch();

    // Adds a destination ("name" or "name/instance") to the list in memory.
    void add(const QString& name);

    QStringList names() const;
    // The destination marked default; empty when none is.
    QString defaultName() const;
    // Marks `name` (matched as the printing system matches names) as the one
    // default and gives its name as the list spells it; nullopt, with the list
    // unchanged, when there is no such destination.
    std::optional<QString> markDefault(const QString& name);

    // Stores the list's default and options. Throws DefaultPrinterError
    // (WriteFailed) naming `printer`.
    void save(const QString& printer) const;

private:
    int count_ = 0;
    cups_dest_s* dests_ = nullptr;
};

}  // namespace platform::printing
