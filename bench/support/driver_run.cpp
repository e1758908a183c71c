// Starting and waiting for the benchmarks' children (see driver_run.h).
#include "driver_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fw::bench {

// The engine's name goes last, after the options: with one setting "a=1" the line ends in --set
// a=1 and then the engine.
std::vector<std::string> jobArgs(const std::filesystem::path& driver,
                                 const std::filesystem::path& work,
                                 const std::filesystem::path& main,
                                 const std::filesystem::path& second,
                                 const std::vector<std::string>& settings,
                                 const std::string& engine) {
  std::vector<std::string> args = {driver.string(), "--start-in", work.string(), "--main",
                                   main.string()};
  if (!second.empty()) args.insert(args.end(), {"--second", second.string()});
  for (const std::string& s : settings) args.insert(args.end(), {"--set", s});
  args.push_back(engine);
  return args;
}

// A failed fork comes back as its own -1. A program that cannot be executed still yields a valid
// id, and shows only in finishedWell, as exit code 127.
pid_t startQuiet(const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env) {
  if (args.empty()) return -1;
  // This process's environment with the given names replaced.
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    // The "=" test keeps a name from matching a longer one: replacing PATH leaves PATHEXT=...
    // alone.
    for (const auto& [name, value] : env)
      replaced = replaced ||
                 (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=');
    if (!replaced) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once `entries` is complete, because a growing vector would move its
  // strings and leave them dangling.
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A copy, because execve wants writable char pointers and `args` is const.
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  // The child makes only plain system calls, without allocating, as another thread may have held
  // the heap's lock at the fork. _exit leaves the parent's exit handlers and unflushed output
  // alone.
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

bool finishedWell(pid_t pid, rusage* use) {
  if (pid < 0) return false;
  int status = 0;
  rusage used{};
  pid_t got;
  // A signal can interrupt the wait, which is then taken up again.
  do got = ::wait4(pid, &status, 0, &used);
  while (got < 0 && errno == EINTR);
  if (use) *use = used;
  // A child ended by a signal has no exit code, so WIFEXITED is asked first.
  return got == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double cpuMs(const rusage& use) {
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

std::filesystem::path earlierDriver() {
  const char* other = std::getenv("FW_BENCH_BEFORE");
  return other && *other ? std::filesystem::path(other) : std::filesystem::path();
}

int runsChosen(int fallback) {
  const char* n = std::getenv("FW_BENCH_RUNS");
  // atoi gives 0 for text that is no number, which selects the fallback.
  return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
}

// Sorts its own copy, so the caller's order, which pairs the runs, stays. An even count averages
// the middle two: -2, 1, 4, 7 gives 2.5.
double medianOfAll(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace fw::bench
