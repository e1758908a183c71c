// Reading fixed-column records through a format text: the input side of the
// edit descriptors of format.h (one parser, editdesc.h). Aw, A, Iw, Fw.d, Ew.d,
// Dw.d, Gw.d, nX, "/" and ":" with repeat counts, groups and reversion, as the
// engines' run time read them: each read starts a new record, a short record
// reads as blanks, blanks in a number are ignored and an all-blank number is 0,
// a real field without a point has d implied decimals. Quoted texts and scale
// factors are refused when the format is made. Bounded on any format and input:
// a read takes at most a fixed number of edit steps per value, so a format that
// keeps turning without taking values ends the read (Runaway).
//
//   FormatReader row("(A8, 3(/10F8.3))");
//   FormatReader::Items items;  items.text(name, 8);  items.reals(values);
//   if (row.read(lines, items) != ReadStatus::Ok) ...
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/editdesc.h"

namespace fw::eng {

enum class ReadStatus {
  Ok = 0,
  EndOfFile,  // a record was needed and there was none
  BadField,   // a field that is not a number, or a field of the wrong kind for its item
  Runaway,    // the format turns without taking values (no data field, or out of steps)
};

class FormatReader {
 public:
  // The next record (line) into `line`; false at the end of the input.
  using NextLine = std::function<bool(std::string& line)>;

  // The variables of one read, in order: texts of a given length and reals, in single
  // or in double precision. A double keeps what single precision cannot hold; a field
  // whose number is not 0 but too small even for a double reads as the smallest double
  // of its sign, so that it is never taken for 0.
  class Items {
   public:
    void text(std::string& s, std::size_t length) { segs_.push_back({&s, length, {}, {}}); }
    void reals(std::span<float> v) { segs_.push_back({nullptr, 0, v, {}}); }
    void reals(std::span<double> v) { segs_.push_back({nullptr, 0, {}, v}); }
    std::size_t count() const;

    struct Seg {  // a text (text != nullptr) or a run of reals (one of the two spans)
      std::string* text;
      std::size_t length;
      std::span<float> reals;
      std::span<double> doubles;
      std::size_t size() const { return text ? 1 : reals.size() + doubles.size(); }
    };
    const std::vector<Seg>& segments() const { return segs_; }

   private:
    std::vector<Seg> segs_;
  };

  // Throws std::invalid_argument when the text is malformed or holds a descriptor
  // that has no meaning on input (a quoted text, a scale factor).
  explicit FormatReader(std::string_view spec);

  ReadStatus read(const NextLine& next, const Items& items) const;

 private:
  EditFormat fmt_;
};

}  // namespace fw::eng
