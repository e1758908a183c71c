// The field's data sets as the tests read them (fwtest::fieldTable): the species tables of
// engines/secondstage/tests/reference/ and the environmental tables of tests/data/field/,
// each a table of rows by named columns.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "fw_test.h"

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

// A table of fwtest::fieldTable as a Table, with its variables' names.
inline Table tableOf(const std::string& name) {
  Table t;
  t.names = fwtest::fieldNames(name);
  for (const std::vector<double>& row : fwtest::fieldTable(name)) {
    if (t.rows == 0) t.cols = static_cast<int>(row.size());
    EXPECT_EQ(static_cast<int>(row.size()), t.cols) << name << " row " << t.rows;
    t.cells.insert(t.cells.end(), row.begin(), row.end());
    ++t.rows;
  }
  return t;
}

// dune (20 x 30), varespec (24 x 44), mite (70 x 35), BCI (50 x 225).
inline Table species(const std::string& name) {
  return tableOf(name == "dune" ? "dune_values" : name);
}
// dune_env, varechem, mite_env: factors as level numbers.
inline Table environment(const std::string& name) { return tableOf(name); }

}  // namespace fieldtest
