// Error logging switched on, into a log file of the test's own, for as long as the object lives,
// and the number of records written: for tests that check an error is logged (once).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "shared/lib/log_sa_error.h"
#include "tests/platform/com/RegistryTestSupport.h"

namespace testsupport {

class ErrorLogOn {
public:
    ErrorLogOn()
    {
        namespace registry = ::com::registry;
        const std::string key(std::string(log_sa_error::CLogErrorRegOptions::kRootKey) + "\\" +
                              std::string(log_sa_error::CLogErrorRegOptions::kSubkey));
        EXPECT_EQ(store_.createKey(key), registry::RegistryError::Ok);
        EXPECT_EQ(store_.setValue(key, "LogError", registry::RegistryValue::string("Yes")),
                  registry::RegistryError::Ok);
        EXPECT_EQ(store_.setValue(key, "LogFile", registry::RegistryValue::string(logFile_.string())),
                  registry::RegistryError::Ok);
        log_sa_error::errorLogger().setUp(store_);
        EXPECT_TRUE(log_sa_error::errorLogger().enabled());
    }
    ~ErrorLogOn() { log_sa_error::errorLogger().turnOff(); }
    ErrorLogOn(const ErrorLogOn&) = delete;
    ErrorLogOn& operator=(const ErrorLogOn&) = delete;

    // The records in the log so far.
    int records() const
    {
        const std::string log = ::com::registry::test::readWholeFile(logFile_);
        int count = 0;
        for (std::size_t at = log.find("<Log>"); at != std::string::npos; at = log.find("<Log>", at + 1)) {
            ++count;
        }
        return count;
    }

private:
    ::com::registry::test::TempFolder temp_;
    ::com::registry::RegistryStore store_{temp_.path() / "registry.txt"};
    std::filesystem::path logFile_{temp_.path() / "errors.log"};
};

}  // namespace testsupport
