// A clean program state for the core tests: a temporary program-data folder,
// scripted message boxes (checked after every test), timers driven by hand,
// cheap password hashing, and an ending of the program that a test can see.
#pragma once

#include "platform/forms/ScriptedBoxes.h"
#include "vurno/core/mdlGlbVar.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace vurno::testing {

// Thrown by End() inside a test instead of leaving the process.
struct ProgramEnded {
    int exitCode;
};

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the first start in the temporary folder and opens `Conn` on the new
    // database, as the main window's load does.
    void openFreshDatabase();
    // Adds a user with the given password (stored as a hash) and rights
    // (names from kRightNames, all others false).
    void addUser(const QString& name, const QString& password, const QString& bagian, const QStringList& rights = {});

    // When VURNO_TEST_KEEP names a folder, TearDown copies the temporary folder there as
    // <Suite>.<Test>/, so what a test made can be looked at afterwards.
    void keepTemporaryFolder();

    // Every box so far found a scripted answer and every scripted answer was used. A failure
    // names the boxes shown, so it says what appeared. TearDown checks this after every test;
    // a test calls it itself only before a `boxes->clear()` that would forget an unplanned box.
    void expectBoxesSettled() const;
    // For a test that leaves a scripted answer unused or lets an unplanned box appear on purpose;
    // the caller says why in a comment.
    void boxesMayBeLeft() { checkBoxesAtEnd = false; }

    QTemporaryDir dir;
    platform::forms::ScriptedBoxes::Guard boxes = platform::forms::ScriptedBoxes::install();

private:
    bool checkBoxesAtEnd = true;
};

}  // namespace vurno::testing
