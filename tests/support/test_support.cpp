/*
 * Gives the tests their scaffolding: guards that change the working folder or environment and undo
 * it when destroyed, readers that pull numbers and lines out of report text, and loaders of
 * reference tables. The readers build on one another, from a whole text to its lines, a line's
 * last word and that word's number. Numbers are parsed with from_chars, so a comma-decimal locale
 * does not alter them. Most report readers answer NaN when nothing is found, while file and table
 * loading throws.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "fenwix/platform/files.h"
#include "fw_test.h"

namespace fs = std::filesystem;

namespace fwtest {

// Polls every 5 ms up to kHangLimit and asks once more at the deadline, so a condition met during
// the last sleep still counts. After a true answer `done` is not called again, which a condition
// that reaps a child process relies on.
bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + kHangLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "fwtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

// A test may have taken its own rights from the folder, which would stop the removal, so they are
// added back first. Errors go to `ec` because a destructor must not throw.
TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

ChangeDir::ChangeDir(const fs::path& to) : old_(fs::current_path()) { fs::current_path(to); }
ChangeDir::~ChangeDir() {
  std::error_code ec;
  fs::current_path(old_, ec);
}

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
  for (const auto& [name, value] : values) {
    const char* was = std::getenv(name);
    // The old value is copied before setenv can invalidate the pointer getenv returned; nullopt
    // records that the variable was unset.
    saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  // Backwards, so that a name listed twice ends at its first saved value: with A unset,
  // {A,1},{A,2} saves nullopt then "1", and undoing restores "1", then unsets A.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      ::unsetenv(it->first.c_str());
  }
}

WriteLimit::WriteLimit(unsigned long long bytes, const std::string& fileName) {
  // 4096 bytes gives "4096", or "4096:out.txt" with a file name.
  const std::string value = std::to_string(bytes) + (fileName.empty() ? "" : ":" + fileName);
  ::setenv(fw::platform::kWriteLimitVariable, value.c_str(), 1);
}
WriteLimit::~WriteLimit() { ::unsetenv(fw::platform::kWriteLimitVariable); }

std::string readFile(const fs::path& p) {
  auto bytes = fw::platform::ReadWholeFile(p);
  if (!bytes) throw std::runtime_error("cannot read " + p.string());
  return std::move(*bytes);
}

// Reads the number at the first non-space and ignores what follows it: "  3.5 kg" gives 3.5.
// from_chars leaves `v` untouched on failure, so text without a number stays NaN.
double numberIn(std::string_view field) {
  const auto first = field.find_first_not_of(' ');
  double v = std::nan("");
  if (first != std::string_view::npos)
    std::from_chars(field.data() + first, field.data() + field.size(), v);
  return v;
}

double lastNumberOf(std::string_view line) {
  const auto end = line.find_last_not_of(' ');
  if (end == std::string_view::npos) return std::nan("");
  const auto start = line.find_last_of(' ', end);
  // For "T = 12.5  " `end` is the 5 and `start` the space before the 1, leaving "12.5"; a line of
  // one word starts at 0.
  const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
  return numberIn(line.substr(from, end + 1 - from));
}

double lastNumberUnder(const std::string& text, std::string_view head, std::size_t below) {
  const auto ls = lines(text);
  // Takes the first line that starts with `head`; the bound keeps `i + below` inside the text, so
  // a heading too near the end gives NaN.
  for (std::size_t i = 0; i + below < ls.size(); ++i)
    if (ls[i].rfind(head, 0) == 0) return lastNumberOf(ls[i + below]);
  return std::nan("");
}

std::vector<std::string> commaFields(std::string_view line) {
  // Starts with one field, so even an empty line yields one and callers may read f[0]; "a,,b"
  // yields three.
  std::vector<std::string> f(1);
  for (char c : line) {
    if (c == ',')
      f.emplace_back();
    else
      f.back().push_back(c);
  }
  return f;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // A final newline adds no empty line: "a\r\nb\n" gives "a" and "b", while "a\n\n" gives "a" and
  // "".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

void BlockFile(const fs::path& file, Blocked how) {
  if (how == Blocked::Folder) {
    fs::create_directory(file);
  } else {
    writeFile(file, "kept");
    fs::permissions(file, fs::perms::owner_read);
  }
}

// `how` must be the one given to BlockFile, since a folder in the file's place fails with EISDIR
// and a read-only file with EACCES.
std::string BlockedFileLine(const fs::path& file, Blocked how) {
  return "Could not write " + file.string() +
         (how == Blocked::Folder
              ? ": " + std::generic_category().message(EISDIR)
              : ": the file is read-only (" + std::generic_category().message(EACCES) + ")");
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + p.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path programDir() {
  if (const char* d = std::getenv("FW_PROGRAM_DIR")) return d;
  return fs::path(FW_SOURCE_DIR) / "build" / "bin";
}

fs::path testbinDir() {
  if (const char* d = std::getenv("FW_TESTBIN_DIR")) return d;
  // Setting FW_PROGRAM_DIR alone moves this folder too: build/bin leads to build/testbin.
  return programDir().parent_path() / "testbin";
}

TestProgramDir::TestProgramDir(std::initializer_list<const char*> testLibraries) {
  fs::create_symlink(programDir() / "METER.so", dir_ / "METER.so");
  for (const char* name : testLibraries) fs::create_symlink(testbinDir() / name, dir_ / name);
}

fs::path sourceDir() { return FW_SOURCE_DIR; }

namespace {

// The table `name` of the field's data, its variables `columns` (empty: all), and the
// names of all its variables in `names` (none for a table of numbers alone).
std::vector<std::vector<double>> readField(const std::string& name,
                                           const std::vector<std::string>& columns,
                                           std::vector<std::string>& names) {
  fs::path file = sourceDir() / "tests/data/field" / (name + ".csv");
  if (!fs::exists(file))
    file = sourceDir() / "engines/secondstage/tests/reference" / (name + ".csv");
  const auto fields = [](const std::string& line) { return commaFields(line); };
  names.clear();
  std::vector<std::size_t> chosen;
  std::vector<std::vector<double>> rows;
  for (const std::string& line : lines(readFile(file))) {
    if (line.empty()) continue;
    const std::vector<std::string> f = fields(line);
    double v = 0;
    // Only the first non-empty line can be the heading, and only if its first field does not begin
    // with a number; otherwise it is already data and `names` stays empty.
    if (rows.empty() && names.empty() &&
        std::from_chars(f[0].data(), f[0].data() + f[0].size(), v).ec != std::errc()) {
      names = f;
      continue;
    }
    // Settled once, at the first data row. Values follow the order of `columns`, not the file's;
    // with none named, the first row's width is required of later rows.
    if (chosen.empty()) {
      for (const std::string& c : columns) {
        const auto at = std::find(names.begin(), names.end(), c);
        if (at == names.end())
          throw std::runtime_error("no variable " + c + " in " + file.string());
        chosen.push_back(static_cast<std::size_t>(at - names.begin()));
      }
      if (columns.empty())
        for (std::size_t j = 0; j < f.size(); ++j) chosen.push_back(j);
    }
    std::vector<double>& row = rows.emplace_back();
    for (std::size_t j : chosen) {
      // The length test must come first, as it guards f[j] on a short row.
      if (j >= f.size() ||
          std::from_chars(f[j].data(), f[j].data() + f[j].size(), v).ec != std::errc())
        throw std::runtime_error("not a number in " + file.string() + ": " + line);
      row.push_back(v);
    }
  }
  return rows;
}

}  // namespace

std::vector<std::vector<double>> fieldTable(const std::string& name,
                                            const std::vector<std::string>& columns) {
  std::vector<std::string> names;
  return readField(name, columns, names);
}

std::vector<std::string> fieldNames(const std::string& name) {
  std::vector<std::string> names;
  readField(name, {}, names);
  return names;
}

::testing::AssertionResult nearRel(double a, double b, double rel, double floor) {
  // `floor` keeps the scale from vanishing near zero: 0 against 1e-12 at rel 1e-7 fails with floor
  // 0 and passes with floor 1. A NaN on either side fails the comparison below.
  const double scale = std::max({std::fabs(a), std::fabs(b), floor});
  if (std::fabs(a - b) <= rel * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a << " and " << b << " differ by more than " << rel << " relative";
}

}  // namespace fwtest
