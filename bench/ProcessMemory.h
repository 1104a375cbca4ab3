// The benchmarks' view of the process's memory, read from /proc/self/status.
#pragma once

#include <fstream>
#include <string>

namespace bench {

// One field of /proc/self/status ("VmRSS", "VmHWM"), in MiB; 0 when absent.
inline double statusMiB(const char* field)
{
    const std::string prefix = std::string(field) + ":";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}

// Resident memory now.
inline double residentMiB()
{
    return statusMiB("VmRSS");
}

// The highest resident memory so far.
inline double peakMiB()
{
    return statusMiB("VmHWM");
}

}  // namespace bench
