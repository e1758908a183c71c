// The field's data sets as the tests read them: the species tables of
// engines/secondstage/tests/reference/ and the environmental tables of tests/data/field/
// (both folders given by the build), each a table of rows by named columns.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fieldtest {

struct Table {
  int rows = 0, cols = 0;
  std::vector<std::string> names;  // column names (environmental tables only)
  std::vector<double> cells;       // by rows
  double at(int i, int j) const { return cells[static_cast<std::size_t>(i) * cols + j]; }
  // The column named `name`; fails the test when there is none.
  std::vector<double> column(const std::string& name) const {
    for (int j = 0; j < cols; ++j)
      if (names[static_cast<std::size_t>(j)] == name) {
        std::vector<double> v;
        for (int i = 0; i < rows; ++i) v.push_back(at(i, j));
        return v;
      }
    ADD_FAILURE() << "no column " << name;
    return std::vector<double>(static_cast<std::size_t>(rows), 0.0);
  }
  // The columns named, in that order, as a table of their own.
  Table select(const std::vector<std::string>& which) const {
    Table t;
    t.rows = rows;
    t.cols = static_cast<int>(which.size());
    t.names = which;
    std::vector<std::vector<double>> c;
    for (const std::string& w : which) c.push_back(column(w));
    for (int i = 0; i < rows; ++i)
      for (const auto& v : c) t.cells.push_back(v[static_cast<std::size_t>(i)]);
    return t;
  }
  // The rows listed (0-based), in that order.
  Table rowsOf(const std::vector<int>& which) const {
    Table t = *this;
    t.rows = static_cast<int>(which.size());
    t.cells.clear();
    for (int i : which)
      for (int j = 0; j < cols; ++j) t.cells.push_back(at(i, j));
    return t;
  }
};

inline std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) out.push_back(cell);
  return out;
}

// `skip` lines are passed over, then a line of names when `named`; `firstColumn` drops
// the rows' names.
inline Table readCsv(const std::filesystem::path& file, int skip, bool named, bool firstColumn) {
  Table t;
  std::ifstream in(file);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file;
    return t;
  }
  std::string line;
  for (int k = 0; k < skip; ++k) std::getline(in, line);
  if (named && std::getline(in, line)) t.names = splitCsv(line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cells = splitCsv(line);
    if (firstColumn) cells.erase(cells.begin());
    if (t.rows == 0) t.cols = static_cast<int>(cells.size());
    EXPECT_EQ(static_cast<int>(cells.size()), t.cols) << file << " row " << t.rows;
    for (const std::string& c : cells) t.cells.push_back(std::stod(c));
    ++t.rows;
  }
  return t;
}

inline const std::filesystem::path kSpecies = FW_SPECIES_DATA;
inline const std::filesystem::path kField = FW_FIELD_DATA;

// dune (20 x 30), varespec (24 x 44), mite (70 x 35), BCI (50 x 225).
inline Table species(const std::string& name) {
  if (name == "dune") return readCsv(kSpecies / "dune.csv", 4, false, true);
  return readCsv(kSpecies / (name + ".csv"), 0, false, false);
}
// dune_env, varechem, mite_env: factors as level numbers.
inline Table environment(const std::string& name) {
  return readCsv(kField / (name + ".csv"), 0, true, false);
}

}  // namespace fieldtest
