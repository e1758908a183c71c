// Shared helpers of the side-by-side benchmarks (see side_by_side.h).
#include "side_by_side.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/engine/wkwrite.h"

namespace fw::bench {

std::vector<double> makeMatrix(int n, int p, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n) * p);
  std::vector<double> ox(p), oy(p);
  for (int s = 0; s < p; ++s) ox[s] = u(rng), oy[s] = u(rng);
  for (int i = 0; i < n; ++i) {
    const double gx = u(rng), gy = u(rng);
    for (int s = 0; s < p; ++s) {
      const double r2 = (gx - ox[s]) * (gx - ox[s]) + (gy - oy[s]) * (gy - oy[s]);
      x[static_cast<std::size_t>(i) * p + s] =
          std::max(0.0, 10.0 * std::exp(-r2 / 0.05) + u(rng) - 0.5);
    }
  }
  return x;
}

double firstCell(const fs::path& wk1) {
  fw::eng::WkInput in;
  fw::eng::Matrix m;
  fw::eng::EngineError err;
  if (!in.open(wk1) || fw::eng::READ1(in, m, err) != 0 || m.nrows < 1 || m.ncols < 1)
    return std::nan("");
  m.allocate(m.nrows, m.ncols);
  if (fw::eng::READ24(in, m, fw::eng::Orientation::Straight, nullptr, err) != 0)
    return std::nan("");
  return m.x(0, 0);
}

std::string number(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void writeInputs(const fs::path& dir, const std::string& name, const std::vector<double>& x, int n,
                 int p) {
  fw::eng::Matrix m;
  m.arows = "Units   ";
  m.acols = "Species ";
  m.allocate(n, p);
  std::ofstream csv(dir / (name + ".csv"));
  for (int i = 0; i < n; ++i) {
    m.rowname[i] = "U" + std::to_string(i + 1);
    for (int s = 0; s < p; ++s) {
      m.x(i, s) = static_cast<float>(x[static_cast<std::size_t>(i) * p + s]);
      csv << (s ? "," : "") << number(m.x(i, s));
    }
    csv << '\n';
  }
  for (int s = 0; s < p; ++s) m.colname[s] = "Sp" + std::to_string(s + 1);
  m.vartype.assign(std::max(n, p), 'Q');
  fw::eng::WkOutput out;
  fw::eng::NullProgress quiet;
  fw::eng::EngineError err;
  int last = 0;
  const fs::path wk1 = dir / (name + ".wk1");
  if (!out.open(wk1) ||
      fw::eng::WRITEWK1(out, m, fw::eng::Orientation::Straight, true, quiet, last, err) != 0)
    std::printf("cannot write %s\n", wk1.c_str());
}

std::string runCommand(const std::string& cmd) {
  std::string reply;
  if (std::FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) reply += buf;
    pclose(pipe);
  }
  return reply;
}

fs::path engineDriver() {
  const fs::path driver =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "fenwix-run";
  if (fs::exists(driver)) return driver;
  std::printf("fenwix-run not found next to the benchmarks: nothing to run.\n");
  return {};
}

double timeEngine(const fs::path& driver, const fs::path& work, const fs::path& mainMatrix,
                  const std::string& settings, const std::string& engine, int threads) {
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string cmd = "FW_THREADS=" + std::to_string(threads) + " " + driver.string() +
                          " --start-in " + work.string() + " --main " + mainMatrix.string() + " " +
                          settings + " " + engine + " >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool haveR(const std::string& package) {
  if (!fs::exists("/usr/bin/Rscript")) return false;
  return runCommand("/usr/bin/Rscript --vanilla -e 'cat(requireNamespace(\"" + package +
                    "\", quietly = TRUE))' 2>/dev/null") == "TRUE";
}

std::string runR(const fs::path& dir, const std::string& script) {
  const fs::path file = dir / "side_by_side.R";
  std::ofstream(file) << script;
  return runCommand("cd " + dir.string() + " && /usr/bin/Rscript --vanilla " + file.string() +
                    " 2>&1");
}

}  // namespace fw::bench
