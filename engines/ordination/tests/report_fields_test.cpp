// The p fields of the PCA and CCA randomization tables, written by the report writers
// with p-values small enough for the exponent form: each keeps a blank before it and reads
// back as the p it stands for.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "dirgrad_report.h"
#include "fenwix/formats/format.h"
#include "fw_test.h"
#include "prinax_report.h"

namespace {

// The report line that starts with `start`, without its CR LF.
std::string lineStarting(const std::string& text, const std::string& start) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    if (line.rfind(start, 0) == 0) return line;
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return {};
}

// The line's last field is the p: an exponent form, a blank before it, reading back as p.
void expectApartP(const std::string& line, double p, std::size_t width) {
  SCOPED_TRACE(line);
  ASSERT_GE(line.size(), width);
  const std::string field = line.substr(line.size() - width);
  ASSERT_EQ(field[0], ' ');
  EXPECT_NE(field.find('E'), std::string::npos);
  // Read as a number whatever the locale: the field after its blank, whole.
  double read = -1;
  const auto r = std::from_chars(field.data() + 1, field.data() + field.size(), read);
  EXPECT_EQ(r.ptr, field.data() + field.size());
  EXPECT_NEAR(read, p, 1e-3 * p);
}

TEST(ReportFields, CcaMonteCarloPOfOneInThirtyThousandStandsApart) {
  // The real run first: its eigenvalue (0.357) and correlation (0.957) above every one of
  // the 29,999 randomized runs, so that p = (1 + 0)/(1 + 29,999).
  std::vector<std::array<float, 6>> table(30000);
  table[0] = {0.357f, 0.2f, 0.1f, 0.957f, 0.8f, 0.7f};
  for (std::size_t r = 1; r < table.size(); ++r) {
    const float f = 0.3f + 0.05f * static_cast<float>(r % 7) / 7.0f;  // up to 0.35
    table[r] = {f, 0.1f, 0.05f, 0.9f, 0.5f, 0.4f};
  }
  fwtest::TempDir dir;
  {
    fw::eng::TextOut out;
    ASSERT_TRUE(out.open(dir / "RESULT.TXT"));
    std::vector<fw::ord::dirgrad::MonteCarloStatistics> compared(table.size());
    for (std::size_t r = 0; r < table.size(); ++r)
      for (std::size_t k = 0; k < 6; ++k) compared[r].value[k] = table[r][k];
    fw::ord::dirgrad::writeMonteCarlo(out, table, compared);
    ASSERT_TRUE(out.close());
  }
  const std::string text = fwtest::readFile(dir / "RESULT.TXT");
  // Axis 1's rows: eigenvalues (indent 4) and correlations (indent 3); p in 10 columns.
  expectApartP(lineStarting(text, "     1"), 1.0 / 30000, 10);
  expectApartP(lineStarting(text, "    1"), 1.0 / 30000, 10);
  EXPECT_NE(text.find("     0.357     0.321     0.300     0.343 .3333E-04\r\n"), std::string::npos)
      << text;
}

TEST(ReportFields, PcaRandomizationPOfOneInTwoMillionAndOneStandsApart) {
  // N = 2,000,000 randomizations, none with an eigenvalue as large as the observed:
  // p = (0 + 1)/(N + 1), which F10.6 would show as 0.000000.
  constexpr double kRuns = 2000000;
  fw::ord::RandomizationTally::Axis a;
  a.observed = 2.5f;
  a.minimum = 0.125f;
  a.average = 0.5f;
  a.maximum = 1234567.0f;  // G14.5 in its exponent form, ending with a digit
  a.pValue = static_cast<float>(1.0 / (kRuns + 1));
  const std::vector<fw::ord::RandomizationTally::Axis> axes = {a};
  fwtest::TempDir dir;
  {
    fw::eng::TextOut out;
    ASSERT_TRUE(out.open(dir / "RESULT.TXT"));
    fw::ord::prinax::writeRandomizationResults(out, axes, 2000000);
    ASSERT_TRUE(out.close());
  }
  const std::string text = fwtest::readFile(dir / "RESULT.TXT");
  const std::string row = lineStarting(text, "   1");
  expectApartP(row, 1.0 / (kRuns + 1), 10);
  EXPECT_EQ(row.substr(row.size() - 21), "0.12346E+07 .5000E-06") << row;
}

}  // namespace
