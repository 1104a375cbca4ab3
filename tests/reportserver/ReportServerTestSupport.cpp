// The report server tests' registry: a file in a temporary folder, named in COM_REGISTRY before
// anything in the program opens the registry, and removed when the program ends.
#include "tests/reportserver/ReportServerTestSupport.h"

#include "tests/support/ComClient.h"

namespace platform::reportserver::test {

namespace {

// Made while the program starts, so that no test can open the process's store before it exists.
const testsupport::TemporaryRegistry testRegistry("reportserver");

}  // namespace

HRESULT callEntryPoint(const char* name)
{
    return testsupport::callEntryPoint(reportServerLibrary, name);
}

}  // namespace platform::reportserver::test
