// A fresh database for the tests that store weighings without the screen: the core fixture's
// first start, its database open as the program's connection, holding the masters the weighings
// refer to (company key 3 "P03" "Sinar Jaya", material key 1 "M01" "Pasir"); and the weighing log.
#pragma once

#include "CoreFixture.h"
#include "WeighingRows.h"

#include <QByteArray>
#include <QString>

namespace vurno::testing {

class WeighingStoreFixture : public CoreFixture {
protected:
    void SetUp() override;

    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }
    // The weighing log in the program-data folder, and what it holds (nothing when there is none).
    static QString logFile();
    static QByteArray logBytes();
};

}  // namespace vurno::testing
