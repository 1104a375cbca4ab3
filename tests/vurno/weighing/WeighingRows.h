// Rows for the weighing tests: companies, materials, open and completed weighings stored straight
// into the database by a station's connection.
#pragma once

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <utility>

namespace vurno::testing {

void storeCompany(platform::db::Connection& conn, std::int64_t key, const QString& code, const QString& name);
void storeMaterial(platform::db::Connection& conn, std::int64_t key, const QString& code, const QString& name);

// An open first weighing: its code, plate and time, and what a test cares to set besides.
struct OpenRow {
    OpenRow(std::int64_t code, QString plateText, QDateTime time)
        : kodeTimb1(code), plate(std::move(plateText)), tgl(std::move(time))
    {
    }
    OpenRow& masters(std::int64_t companyKey, std::int64_t materialKey)
    {
        company = companyKey;
        material = materialKey;
        return *this;
    }
    OpenRow& weight(std::int64_t kg)
    {
        berat1 = kg;
        return *this;
    }
    OpenRow& details(QString noteText, QString driver, QString clerk)
    {
        note = std::move(noteText);
        sopir = std::move(driver);
        clerk1 = std::move(clerk);
        return *this;
    }

    std::int64_t kodeTimb1;
    QString plate;
    QDateTime tgl;
    std::int64_t company = 1;
    std::int64_t material = 1;
    std::int64_t berat1 = 0;
    QString note;
    QString sopir;
    QString clerk1;
};
void storeOpen(platform::db::Connection& conn, const OpenRow& row);

// A completed weighing: its record number, times and plate, and what a test cares to set besides.
struct CompletedRow {
    CompletedRow(QString record, QDateTime in, QDateTime out, QString plateText)
        : noRecord(std::move(record)), masuk(std::move(in)), keluar(std::move(out)), plate(std::move(plateText))
    {
    }
    CompletedRow& masters(std::int64_t companyKey, std::int64_t materialKey)
    {
        company = companyKey;
        material = materialKey;
        return *this;
    }
    CompletedRow& weights(std::int64_t first, std::int64_t second)
    {
        berat1 = first;
        berat2 = second;
        return *this;
    }
    CompletedRow& details(QString noteText, QString firstClerk, QString secondClerk)
    {
        note = std::move(noteText);
        clerk1 = std::move(firstClerk);
        clerk2 = std::move(secondClerk);
        return *this;
    }

    QString noRecord;
    QDateTime masuk;
    QDateTime keluar;
    QString plate;
    std::int64_t company = 1;
    std::int64_t material = 1;
    QString note;
    std::int64_t berat1 = 0;
    std::int64_t berat2 = 0;
    QString clerk1;
    QString clerk2;
};
void storeCompleted(platform::db::Connection& conn, const CompletedRow& row);

// A completed weighing with nothing but its record number (and no masters).
void storeRecordNumber(platform::db::Connection& conn, const QString& noRecord);

std::int64_t countRows(platform::db::Connection& conn, const QString& table);

}  // namespace vurno::testing
