// The compact data record reader (see digest_reader.h).
#include "digest_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fenwix/engine/importable.h"
#include "fenwix/formats/single_edges.h"
#include "fenwix/formats/text.h"

namespace fw::digest {

namespace {

constexpr std::size_t kName = 8;

std::string padded(std::string_view s, std::size_t w = kName) {
  std::string out(s.substr(0, std::min(s.size(), w)));
  out.resize(w, ' ');
  return out;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string rightI(long long v, int w) {
  std::string s;
  fw::eng::putI(s, v, w);
  return s;
}

// A species number read as a real, truncated toward zero; a value that is no whole
// number of any species file (not finite, or beyond the integer range) becomes one
// that no species file holds.
long long truncated(float v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e15f) return std::numeric_limits<int>::min();
  return static_cast<long long>(std::trunc(v));
}

}  // namespace

bool isBreak(std::string_view name) {
  static constexpr char kUpper[] = "BREAK", kLower[] = "break";
  if (name.size() < 5) return false;
  for (std::size_t k = 0; k < 5; ++k)
    if (name[k] != kUpper[k] && name[k] != kLower[k]) return false;
  return true;
}

bool detectOneLine(const std::filesystem::path& file) {
  fw::eng::LineReader in(file);
  std::string line;
  for (int used = 0; used < 5 && in.next(line); ++used) {
    const std::string l = padded(line, 80);
    if (blank(std::string_view(l).substr(0, 40))) continue;
    if (isBreak(l)) {
      in.next(line);  // the group name, unread
      continue;
    }
    const auto commas = std::count(l.begin(), l.end(), ',');
    if (commas > 8) return true;
    if (commas == 0) return false;
    return l.find('/') != std::string::npos;
  }
  return false;
}

int SpeciesTable::find(long long number) const {
  const auto it = first_.find(number);
  return it == first_.end() ? -1 : it->second;
}

void SpeciesTable::index() {
  first_.clear();
  for (std::size_t k = 0; k < numbers.size(); ++k)
    first_.try_emplace(numbers[k], static_cast<int>(k));
}

struct RecordReader::Token {
  enum Kind { Value, Null, Slash, End } kind = End;
  std::string text;
};

RecordReader::RecordReader(DataType type, TreeUnits trees, bool oneLine, fw::eng::TextOut& result,
                           int& errorCount)
    : type_(type), trees_(trees), oneLine_(oneLine), result_(result), errors_(errorCount) {
  species_.resize(kReadEntries);
  values_.resize(kReadEntries);
  given_.resize(kReadEntries);
  speciesRead_.resize(kReadEntries);
}

// Only quantitative values are given back: trees become basal areas or counts (and their
// entries move with the cut-off), presence is 1.
double RecordReader::given(int k) const {
  const auto e = static_cast<std::size_t>(k);
  const float single = values_[e];
  if (type_ == DataType::Quantitative && static_cast<float>(given_[e]) == single) return given_[e];
  return single;
}

bool RecordReader::open(const std::filesystem::path& file) {
  breaks_ = 0;
  group_ = std::string(kName, ' ');
  sample_ = std::string(kName, ' ');
  more_ = true;
  lineLoaded_ = false;
  count_ = 0;
  if (!in_.open(file)) return false;
  in_.convertToWorksheetText(true);
  return true;
}

bool RecordReader::nextLine(std::string& line) { return in_.next(line); }

void RecordReader::where(std::string pending) {
  if (breaks_ != 0) pending += "    Group name: " + group_;
  pending += "    Sample unit: " + sample_;
  result_.line(pending);
  ++errors_;
}

int RecordReader::findSpecies(const SpeciesTable& species, long long number) {
  const int k = species.find(number);
  if (k < 0) where(" Species code number not found:" + rightI(number, 7));
  return k;
}

// The next item of the free-form list: line ends and blanks separate items, a comma
// with or without blanks around it too; a comma right after another is a null item.
bool RecordReader::nextToken(Token& t) {
  for (;;) {
    if (!lineLoaded_) {
      if (!nextLine(line_)) {
        t.kind = Token::End;
        return false;
      }
      lineLoaded_ = true;
      pos_ = 0;
    }
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    if (pos_ >= line_.size()) {
      lineLoaded_ = false;
      continue;
    }
    const char c = line_[pos_];
    if (c == ',') {
      ++pos_;
      if (comma_) {
        t.kind = Token::Null;
        return true;
      }
      comma_ = true;
      continue;
    }
    if (c == '/') {
      ++pos_;
      t.kind = Token::Slash;
      return true;
    }
    std::size_t end = pos_;
    if (c == '\'' || c == '"') {
      // A quoted item runs to its quote; inside it that quote doubled is one quote
      // ('O''Hara' is O'Hara), as list-directed input and CSV writers have it.
      t.text.clear();
      for (std::size_t from = pos_ + 1;;) {
        const std::size_t close = line_.find(c, from);
        t.text.append(line_, from, close == std::string::npos ? std::string::npos : close - from);
        end = close == std::string::npos ? line_.size() : close + 1;
        if (end >= line_.size() || line_[end] != c) break;
        t.text += c;
        from = end + 1;
      }
    } else {
      while (end < line_.size() && line_[end] != ' ' && line_[end] != '\t' && line_[end] != ',' &&
             line_[end] != '/')
        ++end;
      t.text = line_.substr(pos_, end - pos_);
    }
    pos_ = end;
    comma_ = false;
    t.kind = Token::Value;
    return true;
  }
}

// Reads the list into the entries (all zero first); in the one-line form its first
// item is the name. Ends at a slash, the end of the data, or when every entry is read.
void RecordReader::readList(bool nameFirst) {
  std::fill(species_.begin(), species_.end(), 0);
  std::fill(values_.begin(), values_.end(), 0.0f);
  std::fill(given_.begin(), given_.end(), 0.0);
  std::fill(speciesRead_.begin(), speciesRead_.end(), 0.0f);
  unheld_ = {};
  comma_ = false;
  eof_ = false;
  readFailed_ = false;
  Token t;
  if (nameFirst) {
    if (!nextToken(t)) {
      eof_ = true;
      return;
    }
    if (t.kind == Token::Value) {
      sample_ = padded(t.text);
      sampleFull_ = std::string(fw::text::trim(t.text, fw::text::kSpaceTab));
    }
    if (t.kind == Token::Slash) {
      lineLoaded_ = false;
      return;
    }
  }
  const bool pairs = type_ != DataType::Presence;
  const std::size_t wanted = pairs ? 2 * kReadEntries : kReadEntries;
  std::size_t item = 0;
  // Numbers are read in double precision: a value single precision cannot hold is kept
  // (the first of the record) for the caller to refuse by its species and sample unit.
  const auto store = [&](double v, std::string_view text) {
    if (!pairs || item % 2 == 0) {
      // A species number beyond single precision is no number of any species file.
      if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return false;
      (pairs ? speciesRead_[item / 2] : speciesRead_[item]) = static_cast<float>(v);
    } else {
      values_[item / 2] = static_cast<float>(v);
      given_[item / 2] = v;
      if (const auto hold = fw::eng::singleHold(v, text);
          hold != fw::eng::SingleHold::Whole && unheld_.hold == fw::eng::SingleHold::Whole)
        unheld_ = {hold, v, std::string(text), static_cast<int>(item / 2), 0};
    }
    ++item;
    return true;
  };
  while (item < wanted) {
    if (!nextToken(t)) {
      eof_ = true;
      return;
    }
    if (t.kind == Token::Slash) break;
    if (t.kind == Token::Null) {
      ++item;
      continue;
    }
    // A repeat r*v stands for r copies of v; r* for r null items.
    long long repeat = 1;
    std::string_view text = t.text;
    if (const auto star = text.find('*'); star != std::string_view::npos) {
      int r = 0;
      if (!fw::eng::parseListInt(text.substr(0, star), r) || r < 1) {
        readFailed_ = true;
        break;
      }
      repeat = r;
      text = text.substr(star + 1);
      if (text.empty()) {
        item = std::min<std::size_t>(wanted, item + static_cast<std::size_t>(repeat));
        continue;
      }
    }
    double v = 0.0;
    if (!fw::eng::parseListReal(text, v)) {
      readFailed_ = true;
      break;
    }
    bool stored = true;
    for (long long r = 0; r < repeat && item < wanted && stored; ++r) stored = store(v, text);
    if (!stored) {
      readFailed_ = true;
      break;
    }
  }
  lineLoaded_ = false;  // the next record begins on a new line
}

bool RecordReader::next() {
  count_ = 0;
  beyond_ = 0;
  if (!more_) return false;
  std::string line;
  for (;;) {
    sample_ = std::string(kName, ' ');
    do {
      if (!nextLine(line)) {
        more_ = false;
        return false;
      }
      sample_ = padded(line);
      sampleFull_ = std::string(fw::text::trimRight(sample_));  // columns 1 to 8 alone
    } while (blank(sample_));
    if (!isBreak(sample_)) break;
    ++breaks_;
    std::string name;
    if (!nextLine(name)) {
      --breaks_;
      more_ = false;
      return false;
    }
    group_ = padded(name);
  }

  if (oneLine_) {
    line_ = line;
    pos_ = 0;
    lineLoaded_ = true;
  } else {
    lineLoaded_ = false;
  }
  readList(oneLine_);
  if (!in_.refusal().empty()) {
    // A name the worksheets cannot hold ended the data: no record of it.
    count_ = 0;
    more_ = false;
    return false;
  }

  if (type_ == DataType::Presence) {
    if (eof_) {
      result_.line();
      result_.line(" End of file encountered where species data expected");
      ++errors_;
      more_ = false;
      return false;
    }
    if (readFailed_) where(" Error in presence/absence data.");
    int n = 0;
    for (int k = 0; k < kReadEntries; ++k) {
      const long long s = truncated(speciesRead_[static_cast<std::size_t>(k)]);
      if (s == 0) break;
      species_[static_cast<std::size_t>(n)] = s;
      values_[static_cast<std::size_t>(n)] = 1.0f;
      ++n;
    }
    count_ = n;
    if (eof_) more_ = false;
    return true;
  }

  if (readFailed_) where(" Error reading data.");
  int n = 0;
  for (; n < kReadEntries; ++n) {
    const float read = speciesRead_[static_cast<std::size_t>(n)];
    const long long s = truncated(read);
    if (std::isfinite(read) && static_cast<float>(s) != read &&
        s != std::numeric_limits<int>::min())
      where(" Possible extra or skipped value");
    if (s == 0) break;
    species_[static_cast<std::size_t>(n)] = s;
  }
  count_ = n;
  if (eof_) more_ = false;
  // A value of a species the record gives that single precision cannot hold, unless the
  // cut-off leaves its tree out anyway.
  if (unheld_ && (unheld_.entry >= count_ || (type_ == DataType::Trees && trees_.cutOff &&
                                              unheld_.value < trees_.cutOffValue)))
    unheld_ = {};
  if (unheld_) {
    unheld_.species = species_[static_cast<std::size_t>(unheld_.entry)];
    return true;
  }
  if (count_ == 0) return true;

  for (int k = 0; k < count_; ++k) {
    if (values_[static_cast<std::size_t>(k)] != 0.0f) continue;
    std::string warn = " Warning: zero value used for species ";
    fw::eng::putF(warn, static_cast<double>(species_[static_cast<std::size_t>(k)]), 9, 0);
    result_.line(warn);
    where("");
  }

  if (type_ == DataType::Trees) {
    if (trees_.cutOff) {
      int kept = 0;
      for (int k = 0; k < count_; ++k) {
        if (values_[static_cast<std::size_t>(k)] < trees_.cutOffValue) continue;
        species_[static_cast<std::size_t>(kept)] = species_[static_cast<std::size_t>(k)];
        values_[static_cast<std::size_t>(kept)] = values_[static_cast<std::size_t>(k)];
        ++kept;
      }
      count_ = kept;
      if (count_ == 0) return true;
    }
    const float pi = std::acos(-1.0f);
    for (int k = 0; k < count_; ++k) {
      float& v = values_[static_cast<std::size_t>(k)];
      const float size = v;
      switch (trees_.units) {
        case 1:
          v = pi * (v / 2.0f) * (v / 2.0f) / 100.0f;
          break;
        case 2:
          v = pi * (2.54f * v / 2.0f) * (2.54f * v / 2.0f) / 100.0f;
          break;
        case 3:
          v = v / 100.0f;
          break;
        case 5:
          v = 6.4516f * v / 100.0f;
          break;
        default:
          break;
      }
      const int beyond = !std::isfinite(v)                                                  ? 1
                         : size != 0.0f && std::fabs(v) < std::numeric_limits<float>::min() ? -1
                                                                                            : 0;
      if (beyond != 0 && beyond_ == 0) {
        beyond_ = beyond;
        beyondSpecies_ = species_[static_cast<std::size_t>(k)];
      }
    }
  }

  if (count_ > kMaxEntries) {
    result_.line(" Error: Too many values for one entity. Maximum is" + rightI(kMaxEntries, 4));
    where("");
  }
  return true;
}

}  // namespace fw::digest
