// A clean program state for the core tests: a temporary program-data folder,
// scripted message boxes, and an ending of the program that a test can see.
#pragma once

#include "platform/forms/ScriptedBoxes.h"
#include "vurno/core/ProgramEnd.h"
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
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("VURNO_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
        setEndHandler([](int code) { throw ProgramEnded{code}; });
    }

    void TearDown() override
    {
        mdlGlbVar::Conn.reset();
        mdlGlbVar::DBPath.clear();
        mdlGlbVar::IniFile.clear();
        clearSession();
        setEndHandler({});
        qunsetenv("VURNO_DATA_DIR");
    }

    QTemporaryDir dir;
    platform::forms::ScriptedBoxes::Guard boxes = platform::forms::ScriptedBoxes::install();
};

}  // namespace vurno::testing
