// What the fuzz targets share: a private scratch folder made once per process and
// removed at its exit, and the input written there as a file for the readers that
// take a path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fwfuzz {

// The scratch folder; made by the first call. With `enter`, it also becomes the
// current folder (for readers that write their trace in the working folder).
// The folder is removed by the destructor of the object that holds its path, so that the
// path lives as long as it is used: a function registered with atexit while the object was
// made would run after it is destroyed (the fuzzer's exit before any input, say).
inline const std::filesystem::path& scratchDir(bool enter = false) {
  struct Scratch {
    std::filesystem::path dir;
    Scratch() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "fwfuzz-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) std::abort();
      dir = tmpl;
    }
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
  };
  static const Scratch scratch;
  if (enter) std::filesystem::current_path(scratch.dir);
  return scratch.dir;
}

// Writes the input as `name` in the scratch folder and returns its path.
inline std::filesystem::path inputFile(const char* name, const std::uint8_t* data,
                                       std::size_t size) {
  const std::filesystem::path file = scratchDir() / name;
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return file;
}

// A reader's child process that ended on a fault (a sanitizer's report, a crash) fails
// the target: the report went to the child's standard error, and the input is saved by
// the abort here.
inline void childFault(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace fwfuzz
