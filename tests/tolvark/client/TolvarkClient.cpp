// tolvark_client: a client process of the component libraries. It creates their classes only
// through the registry that regsvr wrote (COM_REGISTRY) and CoCreateInstance, runs the scenario its
// first argument names and prints "name=value" lines for the test that starts it.
//
// Usage: tolvark_client SCENARIO
#include <cstdio>
#include <string_view>

#include "tests/tolvark/client/Scenario.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tolvark_client SCENARIO\nscenarios:\n");
    for (const tolvark::client::Scenario& scenario : tolvark::client::scenarios()) {
        std::fprintf(stderr, "  %-12.*s %.*s\n", static_cast<int>(scenario.name.size()), scenario.name.data(),
                     static_cast<int>(scenario.summary.size()), scenario.summary.data());
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return usage();
    }
    const tolvark::client::Scenario* scenario = tolvark::client::findScenario(argv[1]);
    if (scenario == nullptr) {
        std::fprintf(stderr, "tolvark_client: no scenario %s\n", argv[1]);
        return usage();
    }
    const int code = scenario->run();
    std::fflush(stdout);
    return code;
}
