// Test inputs built byte by byte: worksheets record by record through the shared
// worksheet codec, and the point lines of graph score files. For tests that need a
// damaged or unusual file that no writer of the system would make.
#pragma once

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fenwix/wk1/codec.h"

namespace fwtest {

// A worksheet in memory, record by record.
struct Sheet {
  std::string b;
  Sheet& bof(std::uint16_t version = fw::wk1::kVersionWk1) {
    return fw::wk1::appendBof(b, version), *this;
  }
  Sheet& num(int c, int r, double v) { return fw::wk1::appendNumber(b, c, r, v), *this; }
  Sheet& integer(int c, int r, int v) {
    return fw::wk1::appendInteger(b, c, r, static_cast<std::int16_t>(v)), *this;
  }
  Sheet& label(int c, int r, std::string_view t) { return fw::wk1::appendLabel(b, c, r, t), *this; }
  Sheet& raw(std::string_view bytes) { return b.append(bytes), *this; }
  Sheet& eof() { return fw::wk1::appendEof(b), *this; }
  // A1 n, B1 "Stands", A2 p, B2 "Species".
  Sheet& head(int n, int p, std::uint16_t version = fw::wk1::kVersionWk1) {
    return bof(version)
        .integer(0, 0, n)
        .label(1, 0, "Stands")
        .integer(0, 1, p)
        .label(1, 1, "Species");
  }
};

// A worksheet of two sample units ("Plots", named `u1` and `u2`) by two quantitative
// species ("Species", named `a` and `b`) holding 1 2 / 3 4, with the names whole as given
// (the engines' writer keeps eight characters of a name).
inline std::string twoByTwoSheet(const std::string& a, const std::string& b,
                                 const std::string& u1 = "p1", const std::string& u2 = "p2") {
  return Sheet{}
      .bof(fw::wk1::kVersionWks)
      .integer(0, 0, 2)
      .label(1, 0, "Plots")
      .integer(0, 1, 2)
      .label(1, 1, "Species")
      .label(1, 2, "Q")
      .label(2, 2, "Q")
      .label(1, 3, a)
      .label(2, 3, b)
      .label(0, 4, u1)
      .integer(1, 4, 1)
      .integer(2, 4, 2)
      .label(0, 5, u2)
      .integer(1, 5, 3)
      .integer(2, 5, 4)
      .eof()
      .b;
}

// A point line of a graph score file: the name in 8 characters, then F12.5 scores, CR LF.
inline std::string pointLine(const std::string& name, std::initializer_list<double> scores) {
  std::string s = name;
  s.resize(8, ' ');
  for (double v : scores) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5).ptr;
    s += std::string(12 - (end - buf), ' ') + std::string(buf, end);
  }
  return s + "\r\n";
}

}  // namespace fwtest
