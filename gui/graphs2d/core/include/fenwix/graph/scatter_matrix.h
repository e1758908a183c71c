// The scatterplot matrix's record: the 3 to 10 variables of the main and second matrices
// that the setup dialog chose (matrix, row count, name, column), and the values, ranges
// and scales that the scatterplot matrix window adds when it reads and lays them out.
// One record serves the program; the window empties it (Count 0) when it closes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fw::graph {

inline constexpr int kScatterMatrixMinVariables = 3;
inline constexpr int kScatterMatrixMaxVariables = 10;
inline constexpr const char* kScatterMatrixCountMessage =
    "Select between 3 and 10 variables to plot.";

struct ScatterMatrixItem {
  // Chosen by the setup dialog.
  std::uint8_t Matrix = 0;      // 0 main, 1 second
  std::int32_t Rows = 0;        // sample units of that matrix
  std::int32_t ValueBytes = 0;  // Rows * 8, the size of Values and of Jittered
  std::string ColumnName;
  std::int32_t ColumnIndex = 0;  // 0-based data column of the variable in its matrix
  // Filled by the window.
  std::vector<double> Values;
  std::vector<double> Jittered;
  float MinValue = 0, MaxValue = 0;
  float Scale = 0, JitterScale = 0;
  std::int32_t Offset = 0, JitterOffset = 0;
};

struct TScatterMatrixRecord {
  std::int32_t Count = 0;
  std::int32_t CellSize = 0;
  std::int32_t MatrixSize = 0;
  std::array<ScatterMatrixItem, kScatterMatrixMaxVariables> Items{};
};

// The entries chosen in one matrix's list, in list order: (list index, name); and that
// matrix's row count.
struct ScatterMatrixChoice {
  std::vector<std::pair<int, std::string>> Selected;
  std::int32_t Rows = 0;
};

// Fills the record with the main matrix's chosen variables, then the second matrix's.
// Fewer than 3 or more than 10 together: the message, and the record is left as it was.
std::optional<std::string> ChooseScatterMatrixVariables(TScatterMatrixRecord& record,
                                                        const ScatterMatrixChoice& main,
                                                        const ScatterMatrixChoice& second);

// The program's one record.
TScatterMatrixRecord& ScatterMatrix();

}  // namespace fw::graph
