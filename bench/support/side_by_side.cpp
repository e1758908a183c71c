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
#include <sstream>

#include "fenwix/engine/matrix.h"
#include "fenwix/engine/progress.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/engine/wkwrite.h"

namespace fw::bench {

// Each column has a peak at a random point of the unit square and falls off around it as a
// Gaussian; each row is a random point there. The same seed repeats the matrix, and `gradients`
// receives each row's two coordinates.
std::vector<double> makeMatrix(int n, int p, unsigned seed, std::vector<double>* gradients) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n) * p);
  std::vector<double> ox(p), oy(p);
  // The peaks are drawn before any row; reordering the draws would change the matrix a seed stands
  // for.
  for (int s = 0; s < p; ++s) ox[s] = u(rng), oy[s] = u(rng);
  for (int i = 0; i < n; ++i) {
    const double gx = u(rng), gy = u(rng);
    if (gradients) gradients->insert(gradients->end(), {gx, gy});
    for (int s = 0; s < p; ++s) {
      const double r2 = (gx - ox[s]) * (gx - ox[s]) + (gy - oy[s]) * (gy - oy[s]);
      // At the peak the curve is 10, at r2 = 0.05 about 3.68; noise between -0.5 and 0.5 is added
      // and negative results become 0.
      x[static_cast<std::size_t>(i) * p + s] =
          std::max(0.0, 10.0 * std::exp(-r2 / 0.05) + u(rng) - 0.5);
    }
  }
  return x;
}

// Returns the numeric lines row by row. A file that cannot be opened gives an empty vector with 0
// rows and 0 columns.
std::vector<double> fieldTable(const std::string& name, int& rows, int& columns) {
  fs::path file = fs::path(FW_SOURCE_DIR) / "tests/data/field" / (name + ".csv");
  if (!fs::exists(file))
    file = fs::path(FW_SOURCE_DIR) / "engines/secondstage/tests/reference" / (name + ".csv");
  std::ifstream in(file);
  std::vector<double> values;
  rows = columns = 0;
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a CRLF file on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::vector<double> row;
    bool numbers = true;
    for (std::string field; std::getline(fields, field, ',');) {
      double v = 0;
      // One field that does not start as a number, such as a column name, drops the whole line, so
      // headings are not counted in `rows`.
      if (std::from_chars(field.data(), field.data() + field.size(), v).ec != std::errc())
        numbers = false;
      row.push_back(v);
    }
    if (!numbers) continue;
    values.insert(values.end(), row.begin(), row.end());
    columns = static_cast<int>(row.size());
    ++rows;
  }
  return values;
}

// NaN stands for any failure to open or read, and for a sheet without cells. READ1 must come
// first, as it gives the size to allocate.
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
  // The shortest digits that read back as the same double fit in 32 characters. to_chars writes no
  // terminating zero, hence the end pointer.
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
      // Written from the stored float, not from `x`, so that the CSV and the worksheet carry the
      // same rounding: 0.1 appears as 0.10000000149011612.
      csv << (s ? "," : "") << number(m.x(i, s));
    }
    csv << '\n';
  }
  for (int s = 0; s < p; ++s) m.colname[s] = "Sp" + std::to_string(s + 1);
  // Long enough for either dimension: 30 x 8 gets 30 entries.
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

// Hands back standard output only, unless the command redirects its errors there; the exit status
// is dropped. Lines longer than the buffer arrive in pieces and are joined again.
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
  // Two steps up from the program itself: build/bench/x leads to build/bin/fenwix-run.
  const fs::path driver =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "fenwix-run";
  if (fs::exists(driver)) return driver;
  std::printf("fenwix-run not found next to the benchmarks: nothing to run.\n");
  return {};
}

// Wall-clock seconds of the whole process, shell included, or -1 when it fails, which median and
// range pass over. `settings` goes into the command as written, so it may hold several options.
double timeEngine(const fs::path& driver, const fs::path& work, const fs::path& mainMatrix,
                  const std::string& settings, const std::string& engine, int threads) {
  // Empties the folder before the clock starts; the main matrix must therefore lie outside `work`.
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
  // cat prints no newline, so the reply can be compared whole; R's messages are discarded so as
  // not to spoil it.
  return runCommand("/usr/bin/Rscript --vanilla -e 'cat(requireNamespace(\"" + package +
                    "\", quietly = TRUE))' 2>/dev/null") == "TRUE";
}

std::string runR(const fs::path& dir, const std::string& script) {
  const fs::path file = dir / "side_by_side.R";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before R starts.
  std::ofstream(file) << script;
  return runCommand("cd " + dir.string() + " && /usr/bin/Rscript --vanilla " + file.string() +
                    " 2>&1");
}

int roundsChosen() {
  const char* given = std::getenv("FW_BENCH_ROUNDS");
  const int n = given ? std::atoi(given) : 5;
  // Only an unset variable gives 5; a zero, a negative number or plain text gives 1.
  return std::max(n, 1);
}

// Fields that are no numbers are skipped: "7,x,9" gives 7 and 9. The fallback serves when none is
// left, so the list is never empty.
std::vector<unsigned> seedsChosen(unsigned fallback) {
  const char* given = std::getenv("FW_BENCH_SEEDS");
  std::vector<unsigned> seeds;
  std::istringstream in(given ? given : "");
  for (std::string field; std::getline(in, field, ',');) {
    unsigned v = 0;
    if (std::from_chars(field.data(), field.data() + field.size(), v).ec == std::errc())
      seeds.push_back(v);
  }
  if (seeds.empty()) seeds.push_back(fallback);
  return seeds;
}

// The first field of /proc/loadavg is the one-minute average; NaN when it cannot be read.
double loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string first;
  double v = 0;
  if (!(in >> first)) return std::nan("");
  const auto r = std::from_chars(first.data(), first.data() + first.size(), v);
  return r.ec == std::errc() ? v : std::nan("");
}

double median(std::vector<double> v) {
  // Written as !(x >= 0) so that NaN goes too, along with the -1 of failed runs: -1, 2, 4 gives 3.
  // With nothing left the answer is -1.
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return !(x >= 0); }), v.end());
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Each round times all the contenders in turn, so a change in the machine's load touches them
// alike, and entry k of every list belongs to round k. An empty `r` leaves t.r empty.
Rounds runRounds(int rounds, const std::function<double()>& one, const std::function<double()>& all,
                 const std::function<double()>& r) {
  Rounds t;
  for (int k = 0; k < rounds; ++k) {
    t.load.push_back(loadAverage());
    t.one.push_back(one());
    t.all.push_back(all());
    if (r) t.r.push_back(r());
  }
  return t;
}

namespace {

// Lowest and highest of the entries that are not negative: 0.5, -1, 0.75 with "%.3f" gives
// "0.500-0.750". `format` must take exactly one double.
std::string range(const std::vector<double>& v, const char* format) {
  double lo = 1e300, hi = -1e300;
  for (const double x : v)
    if (x >= 0) lo = std::min(lo, x), hi = std::max(hi, x);
  if (hi < lo) return "failed";
  char text[64];
  std::snprintf(text, sizeof text, format, lo);
  std::string out = text;
  std::snprintf(text, sizeof text, format, hi);
  return out + "-" + text;
}

}  // namespace

void printRounds(const Rounds& t, int threads, const char* rName) {
  const double one = median(t.one), all = median(t.all);
  std::printf("      median of %zu rounds: 1 thread %.3f s (%s), %d threads %.3f s (%s)",
              t.one.size(), one, range(t.one, "%.3f").c_str(), threads, all,
              range(t.all, "%.3f").c_str());
  // 1 means perfect scaling: 8 s on one thread and 1.25 s on 8 give 8 / (8 * 1.25) = 0.80.
  if (one > 0 && all > 0) std::printf(", parallel efficiency %.2f", one / (threads * all));
  std::printf("\n");
  if (!t.r.empty()) {
    // Each round's own ratios: the engine and R of one round ran under the same load.
    std::vector<double> ratios, oneRatios;
    for (std::size_t k = 0; k < t.r.size(); ++k) {
      // A ratio below 1 means the engine was faster: 2 s against R's 4 s gives 0.5. Rounds where
      // either side failed are left out.
      if (t.r[k] > 0 && t.all[k] >= 0) ratios.push_back(t.all[k] / t.r[k]);
      if (t.r[k] > 0 && k < t.one.size() && t.one[k] >= 0) oneRatios.push_back(t.one[k] / t.r[k]);
    }
    const double theirs = median(t.r);
    std::printf(
        "      %s %.3f s (%s); ours on %d threads / R: median %.3f (%s), on 1 thread / R: "
        "median %.3f (%s)",
        rName, theirs, range(t.r, "%.3f").c_str(), threads, median(ratios),
        range(ratios, "%.3f").c_str(), median(oneRatios), range(oneRatios, "%.3f").c_str());
    std::printf("\n");
  }
  std::printf("      load average %s\n", range(t.load, "%.1f").c_str());
}

// Without R the function returned is empty, which runRounds takes as no R column. `dir` and `key`
// are held by reference and must outlive it; the script is copied.
std::function<double()> rRound(bool withR, const fs::path& dir, const std::string& script,
                               std::string& key) {
  if (!withR) return {};
  return [&dir, script, &key] {
    const std::string reply = runR(dir, script);
    std::istringstream in(reply);
    double seconds = -1;
    // The script has to print its seconds first and then one word, which lands in the caller's
    // `key`.
    if (!(in >> seconds >> key)) std::printf("      R did not run: %s\n", reply.c_str());
    return seconds;
  };
}

// The first word after `label`, or "?" when there is none. A line where nothing follows the label
// is passed over and the search goes on.
std::string firstAfter(const fs::path& file, const std::string& label) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(label);
    if (at == std::string::npos) continue;
    std::istringstream rest(line.substr(at + label.size()));
    std::string first;
    if (rest >> first) return first;
  }
  return "?";
}

std::vector<double> groups(int n) {
  std::vector<double> g(static_cast<std::size_t>(n));
  // Labels 1 to 4 in rotation: six units get 1, 2, 3, 4, 1, 2.
  for (int i = 0; i < n; ++i) g[static_cast<std::size_t>(i)] = i % 4 + 1;
  return g;
}

// Three standard normal values for each of the n units; the fixed seed makes them the same on
// every call.
std::vector<double> environment(int n) {
  std::mt19937 rng(7);
  std::normal_distribution<double> z(0.0, 1.0);
  std::vector<double> e(static_cast<std::size_t>(n) * 3);
  for (double& v : e) v = z(rng);
  return e;
}

}  // namespace fw::bench
