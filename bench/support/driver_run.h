// Starting fenwix-run (or any program) from a benchmark as a child that prints nothing, and
// waiting for it with what it used; what the benchmarks that pair this build's driver with an
// earlier build's read from the environment.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fw::bench {

// The command line of one job through the driver: `engine` in the folder `work` on the main
// matrix `main`, with `second` as the second matrix unless it is empty, and each of
// `settings` as a "--set" value.
std::vector<std::string> jobArgs(const std::filesystem::path& driver,
                                 const std::filesystem::path& work,
                                 const std::filesystem::path& main,
                                 const std::filesystem::path& second,
                                 const std::vector<std::string>& settings,
                                 const std::string& engine);

// Starts `args` (the first the program's path) with its standard output and error on
// /dev/null, in this process's environment with `env` set over it; the child's id, or -1 when
// it could not be started. Everything the child needs is made before the fork, so that it may be
// started while other threads of this process run.
pid_t startQuiet(const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env = {});

// Waits for the child `pid`: true when it exited with 0. `use`, where given, receives what it
// used (its peak resident set in ru_maxrss).
bool finishedWell(pid_t pid, rusage* use = nullptr);

// The user and system CPU time of `use`, in milliseconds.
double cpuMs(const rusage& use);

// An earlier build's fenwix-run to pair this build's with: FW_BENCH_BEFORE, or empty.
std::filesystem::path earlierDriver();

// How many runs a paired benchmark makes: FW_BENCH_RUNS when it is a positive number, else
// `fallback`.
int runsChosen(int fallback);

// The median of all entries, negative ones too (paired differences), or 0 when there are none.
double medianOfAll(std::vector<double> v);

}  // namespace fw::bench
