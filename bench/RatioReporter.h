// A console reporter that also keeps each benchmark's time per iteration, so a benchmark program
// can print the ratios of its pairs (the work beside the bare work) after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                std::string name = run.run_name.function_name;
                if (!run.run_name.args.empty())
                    name += "/" + run.run_name.args;
                times[name] = run.GetAdjustedRealTime();
            }
    }
    // The time of a benchmark by name ("BM_Insert/10000"), or 0 when it did not run.
    double time(const std::string& name) const
    {
        const auto found = times.find(name);
        return found == times.end() ? 0 : found->second;
    }

    std::map<std::string, double> times;
};

// One pair's line: "<label> <work> ns / <bare> ns = <ratio>  (goal <= N)"; nothing when either side
// did not run.
inline void printRatio(const char* label, double work, double bare, double goal)
{
    if (work > 0 && bare > 0) {
        std::printf("  %-20s %9.1f ns / %9.1f ns = %6.2f  (goal <= %.1f)\n", label, work, bare, work / bare, goal);
    }
}

}  // namespace bench
