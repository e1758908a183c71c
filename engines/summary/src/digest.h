// DIGEST, the compact data engine: the matrix its two passes build from a compact
// data file, and the summaries written from it.
#pragma once

#include <string>
#include <vector>

#include "digest_reader.h"
#include "fenwix/engine/frame.h"

namespace fw::digest {

// The run's settings after the import substitution and the switches' decrement.
struct Settings {
  DataType type = DataType::Quantitative;
  TreeUnits trees;
  bool aggregate = false;
  bool split = false;
  bool summary = true;  // false: import into a worksheet
  std::string rowLabel = std::string(8, ' ');
  std::string colLabel = std::string(8, ' ');
  std::string description;
  float quadratSize = 0.0f;
  std::filesystem::path data;
  bool oneLine = false;
};

// What the passes found: R rows by C columns (row by row), the columns' species in
// order of first appearance, their species-file entries and the species-file order.
struct Built {
  int rows = 0, cols = 0;
  int groups = 1;  // break groups, at least 1
  std::vector<int>
      firstRecord;           // from 1, by group (index 1..groups); 0 for a group without records
  long records = 0;          // sample units read
  long entries = 0;          // entries of the second pass
  std::vector<double> x, t;  // values (basal areas) and tree counts, R x C
  std::vector<std::string> rowNames;
  std::vector<std::string> rowFull;     // the sample units' names as the file gives them
  std::vector<long long> colSpecies;    // species number of each column
  std::vector<int> colEntry;            // its species-file entry (from 0)
  std::vector<int> order;               // columns (from 0) in species-file order
  std::vector<std::string> colNames;    // by column
  int column(long long species) const;  // -1 when no column holds it
};

// The summary outputs (run sequence step 13). Each returns false when the run ends
// (cancel, or an error left in ctx.err).
bool summaryStatistics(fw::eng::RunContext& ctx, const Settings& s, const SpeciesTable& species,
                       const Built& b, int& errors, int& lastPos);
bool standTables(fw::eng::RunContext& ctx, const Settings& s, const SpeciesTable& species,
                 const Built& b, int& errors, int& lastPos);
bool verificationLists(fw::eng::RunContext& ctx, const Settings& s, const SpeciesTable& species,
                       const Built& b, int& errors, int& lastPos);
bool listFormat(fw::eng::RunContext& ctx, const Settings& s, const SpeciesTable& species,
                const Built& b, int& errors, int& lastPos);

// SUMSTATS on one block: y is R x C (row by row). Writes the row and column tables.
bool sumStats(fw::eng::RunContext& ctx, const Settings& s, const std::vector<double>& y, int rows,
              int cols, const std::vector<std::string>& rowNames, const Built& b, int& lastPos);

}  // namespace fw::digest
