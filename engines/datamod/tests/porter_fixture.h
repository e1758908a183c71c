// What the PORTER tests share: the engine run the way the program runs it, a small
// matrix with its comma-delimited form written by hand, and the worksheet read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_run.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/engine/wkread.h"
#include "fenwix/engine/wkwrite.h"
#include "fenwix/workfiles.h"
#include "fw_test.h"

namespace portertest {

namespace fs = std::filesystem;
using fw::eng::Matrix;
using fwtest::lines;

inline const std::string kStars31(31, '*');
inline const std::string kStars30(30, '*');

// A 3 x 3 matrix with a categorical column, and its comma-delimited form written by hand.
inline Matrix smallMatrix() {
  Matrix m;
  m.arows = "Stands  ";
  m.acols = "Species ";
  m.allocate(3, 3);
  m.rowname = {"North1  ", "North2  ", "South   "};
  m.colname = {"Acer    ", "Betula  ", "Habitat "};
  m.vartype = "QQC";
  m.xmat = {1.0f, 0.25f, 1.0f, 100.0f, 0.0f, 2.0f, -3.125f, 12.5f, 1.0f};
  return m;
}
inline const std::string kSmallCsv =
    "3,Stands,,\r\n"
    "3,Species,,\r\n"
    ",Q,Q,C\r\n"
    ",Acer,Betula,Habitat\r\n"
    "North1,1.,0.25,1.,\r\n"
    "North2,100.,0.,2.,\r\n"
    "South,-3.125,12.5,1.,\r\n";

using fwtest::readMatrix;

inline void expectSameMatrix(const Matrix& got, const Matrix& want) {
  EXPECT_EQ(got.nrows, want.nrows);
  EXPECT_EQ(got.ncols, want.ncols);
  EXPECT_EQ(got.arows, want.arows);
  EXPECT_EQ(got.acols, want.acols);
  EXPECT_EQ(got.rowname, want.rowname);
  EXPECT_EQ(got.colname, want.colname);
  EXPECT_EQ(got.vartype.substr(0, static_cast<std::size_t>(got.ncols)),
            want.vartype.substr(0, static_cast<std::size_t>(want.ncols)));
  EXPECT_EQ(got.xmat, want.xmat);
}

// Runs of PORTER in one fresh working folder, each with its own settings; "@" in a
// setting stands for the folder. `code` 0 for success, 1 for a failure, `err` what
// the user was told.
struct Porter : fwtest::EngineRun {
  int code = -1;
  std::string err;

  Porter() : EngineRun("PORTER") {}
  void run(const std::vector<std::string>& settings, const fs::path& mainMatrix = {},
           int cancel = -1) {
    clearSettings();
    set(settings);
    request.mainMatrix = mainMatrix;
    cancelAfter = cancel;
    code = EngineRun::run() ? 0 : 1;
    err = told();
  }
};

inline std::string padded(std::string s, std::size_t w) {
  s.resize(std::max(s.size(), w), ' ');
  return s;
}

// An import of in.txt, and a list import of it with no delimiter and no line of field
// names (the cases add theirs; a later setting of a key overrides the earlier one).
inline const std::vector<std::string> kImport = {"ImportExportOption=1", "ImportName=@in.txt",
                                                 "ModifyOption=0"};
inline const std::vector<std::string> kListImport = {
    "ImportExportOption=1", "ImportName=@in.txt",   "ModifyOption=0",      "FileType=3",
    "ImpDbsFirstLine=0",    "ImpDbsTab=0",          "ImpDbsComma=0",       "ImpDbsSpace=0",
    "ImpDbsSemicolon=0",    "ImpDbsDoubleQuotes=0", "ImpDbsSingleQuotes=0"};

// The settings of a run with more of them.
inline std::vector<std::string> with(std::vector<std::string> base,
                                     const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// Lines as a file the system writes them, each ended by CR LF.
inline std::string crlf(std::initializer_list<std::string> ls) {
  std::string out;
  for (const auto& l : ls) out += l + "\r\n";
  return out;
}

}  // namespace portertest
