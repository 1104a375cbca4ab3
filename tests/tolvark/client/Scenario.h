// The scenarios tolvark_client runs, by the name its first argument gives. A scenario drives the
// registered libraries as a client process does and prints what it saw as "name=value" lines; its
// result is the program's exit code (0 when it ran to the end, whatever the lines say: the test that
// starts it judges them).
//
// Adding one: a file scenarios/<Name>Scenario.cpp with its function, declared below, and a row in
// the table of Scenario.cpp.
#pragma once

#include <span>
#include <string_view>

namespace tolvark::client {

struct Scenario {
    std::string_view name;
    std::string_view summary;  // one line for the usage text
    int (*run)();
};

std::span<const Scenario> scenarios();
// nullptr for a name no scenario has.
const Scenario* findScenario(std::string_view name);

int kitScenario();
int valueObjectsScenario();
int valueCloneScenario();
int undoScenario();
int reportSourceScenario();
int customFunctionScenario();
int databaseScenario();
int dataSourceScenario();
int dataDefScenario();
int fieldControllersScenario();
int dataDefListenersScenario();
int clientFixesScenario();
int reportDefScenario();
int reportDefEditsScenario();
int reportDefCombinedScenario();
int rowsetScenario();
int directoryScenario();
int searchScenario();
int drillScenario();

}  // namespace tolvark::client
