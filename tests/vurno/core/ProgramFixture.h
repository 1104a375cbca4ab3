// The program as the operator finds it after the first start: the main window with the login
// window inside it, on a fresh database; and the steps the tests of a running program share.
#pragma once

#include "CoreFixture.h"

#include <QString>

namespace vurno::testing {

class ProgramFixture : public CoreFixture {
protected:
    // Runs the first start, then starts the program; fails when no main window opened.
    void SetUp() override;
    void TearDown() override;

    static void flush();
};

// Ends the program a test started, if it still runs, and lets Qt delete what it closed.
void endProgram();

// Types the name and password into the login window and runs its check.
void checkLogin(const QString& name, const QString& password);
// Logs in: the check, then the login window's entry button.
void logIn(const QString& name, const QString& password);

}  // namespace vurno::testing
