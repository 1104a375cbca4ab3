// A station with two open first weighings for the tests of the open-weighings browser and its
// editor: two companies of the same name (keys 3 and 4), two materials, a fixed clock, a photo
// folder, text tickets going to a file, and a logged-in operator with every right.
#pragma once

#include "WeighingStoreFixture.h"
#include "platform/vb/Clock.h"
#include "vurno/weighing/CetakTiket.h"

#include <QByteArray>
#include <QDateTime>
#include <memory>
#include <optional>
#include <vector>

namespace vurno::testing {

// One row of TblMisc_History as stored.
struct HistoryRow {
    QString operatorName;
    QDateTime waktu;
    std::optional<QString> noRecord;  // none when Null
    QString jenis;
    QString description;
};

class OpenWeighingsFixture : public WeighingStoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The time the clock stands at, and the time the open weighings were weighed in.
    static QDateTime now() { return QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0)); }
    static QDateTime weighedIn() { return QDateTime(QDate(2026, 12, 12), QTime(8, 5, 9)); }

    // A key of section [Vurno] in the settings file; a null value removes it.
    void setting(const QString& key, const QString& value);

    std::vector<HistoryRow> history();
    // The stored open weighing's fields, or none.
    std::optional<platform::db::Row> openRow(std::int64_t kodeTimb1);
    // Every history insert fails, as a full disk or a broken table would make it.
    void breakHistory();

    QString photoFolder() const;
    void makePhoto(const QString& name, const QByteArray& bytes = QByteArrayLiteral("jpeg"));
    QByteArray ticketBytes() const;

private:
    std::unique_ptr<platform::vb::ScopedClock> clock_;
    std::unique_ptr<ScopedTicketOutput> tickets_;
    QString port_;
};

}  // namespace vurno::testing
