// What the benchmarks that time the same work in R share: numbers written with "."
// whatever the locale, and an R script run through /usr/bin/Rscript with what it
// printed handed back.
#pragma once

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fwbench {

inline const std::filesystem::path kRscript = "/usr/bin/Rscript";

inline std::string number(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The script's output (standard error included); empty when it could not be started.
inline std::string runRscript(const std::filesystem::path& script) {
  const std::string cmd = kRscript.string() + " --vanilla " + script.string() + " 2>&1";
  std::FILE* pipe = popen(cmd.c_str(), "r");
  std::string reply;
  if (!pipe) return reply;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) reply += buf;
  pclose(pipe);
  return reply;
}

}  // namespace fwbench
