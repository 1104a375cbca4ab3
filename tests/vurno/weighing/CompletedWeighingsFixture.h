// The fixture of the completed-weighings browser and editor tests: a fresh database with two
// completed weighings (26000042 left today, 26000041 yesterday with a driver), a fixed clock, a
// user with every right, a photo folder, and helpers to read what the corrections stored.
#pragma once

#include "WeighingStoreFixture.h"
#include "platform/vb/Clock.h"

#include <QStringList>
#include <memory>

namespace vurno::testing {

class ScopedTicketOutputHolder;

class CompletedWeighingsFixture : public WeighingStoreFixture {
protected:
    CompletedWeighingsFixture();
    ~CompletedWeighingsFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Every right the browser and editor ask for, or none of them.
    static void setRights(bool edit, bool remove, bool reprint);

    // The history rows, oldest first, as "jenis|NoRecord|Description|Operator" (NoRecord "<null>" when Null).
    QStringList history();
    // The record numbers of the completed weighings, highest first.
    QStringList completedRecords();
    // The history table refuses every new row, as a full disk or a locked file would.
    void failHistoryInserts();
    // Sends tickets as text to a port file; gives its path.
    QString ticketsToFile();

    static const QDateTime kNow;
    static const QDateTime kEntry41;  // entry time of 26000041, with seconds
    std::shared_ptr<platform::vb::FixedClock> clock;
    QString photos;

private:
    std::unique_ptr<ScopedTicketOutputHolder> tickets_;
};

}  // namespace vurno::testing
