// Compact data files: for each sample unit its name and a free-form list of species
// numbers with values (or species numbers alone for a presence list), ended by a
// slash; "BREAK" records (any case) start break groups. The name stands on a line
// of its own (two-line form) or begins the list (one-line form). The record reader
// writes each fault of a record to the result file with its place and counts it;
// the caller stops between passes when faults were counted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fenwix/engine/importable.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"

namespace fw::digest {

inline constexpr int kMaxEntries = 1000;   // entries a record may use
inline constexpr int kReadEntries = 1001;  // entries a list is read for

enum class DataType : int { Trees = 1, Quantitative = 2, Presence = 3 };

// How tree sizes are read (ignored for the other data types).
struct TreeUnits {
  int units = 1;        // 1 DBH cm, 2 DBH inches, 3 BA cm2, 4 BA dm2, 5 BA square inches
  bool cutOff = false;  // remove trees below `cutOffValue` (in the file's units)
  float cutOffValue = 0;
};

// ISBREAK: columns 1-5 spell BREAK, each letter in either case.
bool isBreak(std::string_view name);

// Whether the file is in the one-line form, from its first deciding line.
bool detectOneLine(const std::filesystem::path& file);

// The species file's numbers, codes and names, with FINDSP's lookup.
struct SpeciesTable {
  std::vector<int> numbers;
  std::vector<std::string> codes;  // 8 characters
  std::vector<std::string> names;  // 30 characters
  // Index (from 0) of the first entry with this number, or -1.
  int find(long long number) const;
  void index();  // builds the lookup after the lists are filled

 private:
  std::unordered_map<long long, int> first_;
};

class RecordReader {
 public:
  RecordReader(DataType type, TreeUnits trees, bool oneLine, fw::eng::TextOut& result,
               int& errorCount);

  // Opens (or reopens, for a new pass) the data file: break count 0, group blank. Its
  // lines are read into the worksheets' character set, in the one set decided for the
  // whole file (UTF-8 converted, or Windows-1252 as it stands).
  bool open(const std::filesystem::path& file);
  // Why the data ended early: a line with a character the worksheets cannot hold, named
  // with its line ("line 4: the name ..."); empty when none stopped it.
  const std::string& refusal() const { return in_.refusal(); }
  // The report's line for a data file read as Windows-1252 (fw::eng::LineReader); empty
  // when it is UTF-8.
  std::string characterSetNote() { return in_.characterSetNote("Compact data file"); }

  // READREC: the next record. False at the end of the data (more-data flag 0).
  bool next();

  // ERRWHERE: ends `pending` with the place of the current record and counts an error.
  void where(std::string pending);
  // FINDSP: the species file entry (from 0) of `number`, or -1 after reporting it.
  int findSpecies(const SpeciesTable& species, long long number);

  // The current record.
  const std::string& sample() const { return sample_; }
  // The sample unit's name as the file gives it, not cut to 8 characters.
  const std::string& sampleFull() const { return sampleFull_; }
  const std::string& group() const { return group_; }
  int breaks() const { return breaks_; }
  int count() const { return count_; }  // entries used (up to 1001)
  long long species(int k) const { return species_[static_cast<std::size_t>(k)]; }
  float value(int k) const { return values_[static_cast<std::size_t>(k)]; }
  // The value of an abundance record as the file gives it (20240115, 0.1), for the import to
  // keep as typed beside its single (fw::eng::putImported); value(k) for other records.
  double given(int k) const;
  // A tree size of the current record whose basal area single precision cannot hold:
  // 1 beyond its top, -1 below its normal numbers (a size other than 0 that would count
  // as no basal area), 0 none; with the species number of the first such tree.
  int basalAreaBeyond() const { return beyond_; }
  long long beyondSpecies() const { return beyondSpecies_; }
  // The first value of the current record that single precision cannot hold (below its
  // normal range, or above its largest), as the file gives it, with its species number.
  struct Unheld {
    fw::eng::SingleHold hold = fw::eng::SingleHold::Whole;
    double value = 0;
    std::string text;
    int entry = 0;  // from 0
    long long species = 0;
    explicit operator bool() const { return hold != fw::eng::SingleHold::Whole; }
  };
  const Unheld& unheldValue() const { return unheld_; }

 private:
  struct Token;
  bool nextLine(std::string& line);
  void readList(bool nameFirst);
  bool nextToken(Token& t);

  DataType type_;
  TreeUnits trees_;
  bool oneLine_;
  fw::eng::TextOut& result_;
  int& errors_;
  fw::eng::LineReader in_;
  std::string sample_ = std::string(8, ' ');
  std::string sampleFull_;
  std::string group_ = std::string(8, ' ');
  int breaks_ = 0;
  int count_ = 0;
  int beyond_ = 0;
  long long beyondSpecies_ = 0;
  Unheld unheld_;
  bool more_ = true;
  std::vector<long long> species_;
  std::vector<float> values_;
  std::vector<double> given_;       // values_ as read in double, for given()
  std::vector<float> speciesRead_;  // species numbers as read, before truncation
  // The list being read: the current line and the position in it.
  std::string line_;
  std::size_t pos_ = 0;
  bool lineLoaded_ = false;
  bool comma_ = false;       // a comma ended the last item
  bool eof_ = false;         // the data ended within the list
  bool readFailed_ = false;  // an item that is no number stopped the list
};

}  // namespace fw::digest
