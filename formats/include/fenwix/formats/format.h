// Fixed-column text output of the engines: the edit descriptors Iw, Iw.m, Fw.d,
// Ew.d, Ew.dEe, Dw.d, Gw.d, kP, Aw, A, nX, "/", ":", quoted texts and repeat
// groups, plus list-directed lines. Numbers always use "." whatever the locale;
// values are rounded correctly from their exact binary value, exact ties to even.
// Every record written ends with CR LF.
//
// Quick use:
//   out.write("(1X,A8,6F12.5)", {name, std::span<const float>(scores)});
//   std::string s = formatted("(I5,' = count')", {n});        // "    7 = count\r\n"
//   out.list({"Variable not found: ", name});                   // " Variable not found: X\r\n"
//
// Rules (as the engines' run time had them):
// - A value too wide for its field prints as w asterisks.
// - The optional zero before the decimal point (F, E, D, G) is dropped when the
//   field has no room for it: F4.3 of 0.5 is ".500", E11.6 of 0.1234567 is ".123457E+00".
// - A negative value that rounds to zero keeps its minus sign ("-0.000"); negative
//   zero itself prints as zero, since its sign carries nothing and depends on the
//   order of operations.
// - E-form exponents: "E+dd", from 100 to 999 "E+ddd". Where the field has no room
//   for the wider exponent, the mantissa gives up its optional zero, then one digit
//   (E12.6 of 2.81371e124 is ".281371E+125", of -2.81371e124 "-.28137E+125"); only a
//   field too narrow for even that drops the letter (".1+101" in E6.1). The engines'
//   run time dropped the letter at once, a text most readers take for no number.
// - Gw.d: a value whose magnitude rounded to d digits lies in [0.1, 10**d) (or zero)
//   is written F(w-4).(d-k) followed by 4 blanks, any other as Ew.d.
// - kP (for example 1PE12.4) scales the E, D and G fields that follow it in the
//   same format; F fields are never scaled.
// - Aw writes the text left-justified, padded with blanks, a longer text cut to w.
// - Writing stops at the first data field without a value ("writing ends at the
//   first field without a value"); texts before that field are written. When the
//   values outlast the format, a new record starts and the format resumes at its
//   last top-level group (or at its start when it has none).
// - Real values are accepted in F/E/D/G fields, integers in I, F, E, D, G fields,
//   texts in A fields; anything else throws std::invalid_argument (a programming error).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fenwix/formats/editdesc.h"
#include "fenwix/platform/files.h"

namespace fw::eng {

class ArgCursor;

// ---- single fields: each appends exactly its width to `out` ----------------
void putI(std::string& out, long long v, int w, int m = -1);  // Iw, Iw.m
// Iw kept apart from the text before it: a number that would fill the field (or overflow
// it) where `out` does not already end with a blank is written after one blank, in as many
// columns as it takes; so "test,',I5" of 15999 is "test, 15999", of 999 "test,  999".
void putApartI(std::string& out, long long v, int w);
void putF(std::string& out, double v, int w, int d);  // Fw.d
// Fw.d when the value fits; else the exponent form, so that a report field of realistic
// values never turns into asterisks. Asterisks only when even that cannot hold it (w < 7).
// With `tinyInE`, a value other than zero that Fw.d would print as zero takes the
// exponent form as well, so that a field of tiny values never reads as zeros. Every form
// keeps a blank before the field: where `out` already ends with one (or is empty), the
// exponent form has the field's width, Ew.(w-6) ("0.12E+05" in 8 columns); else it is a
// blank and E(w-1).(w-6), its optional zero dropped (" .12E+05"; a negative value gives
// up a digit for its sign), and a fixed form that would fill the field takes fewer
// decimals (12345.6789 in F10.4 is " 12345.679").
void putFOrE(std::string& out, double v, int w, int d, bool tinyInE = false);
// A report field of a value whose size is the data's: one rule for every engine, so that
// a report reads the same at any unit. Fw.d when it shows the value to at least
// kReportDigits significant digits and stays apart from the text before it (a blank
// within the field, or `out` already ending with one); a value the decimals show exactly,
// such as 0.5 in "0.500", counts as shown. Else the fixed form with more decimals (a small
// value) or fewer (a large one) that does so within w; else the exponent form 1PE with as
// many digits as w holds. A field too narrow for kReportDigits digits that way keeps its
// width: it shows fewer, in 1PE or in the fixed form without its optional zero, whichever
// shows more (-0.05387 after a digit in 8 columns is " -.05387", -7.684E-10 " -8.E-10"),
// and asterisks only where neither shows one. Zero (and a value that is not finite) is
// written as Fw.d writes it.
inline constexpr int kReportDigits = 4;
void putReportValue(std::string& out, double v, int w, int d);
void putE(std::string& out, double v, int w, int d, int scale = 0,  // Ew.d, 1PEw.d,
          int expDigits = 0, char letter = 'E');                    // Ew.dEe, Dw.d
void putG(std::string& out, double v, int w, int d, int scale = 0, int expDigits = 0);  // Gw.d
void putA(std::string& out, std::string_view s, int w = -1);  // Aw; A when w < 0
void putX(std::string& out, int n);                           // nX

// ---- values handed to a format ------------------------------------------------
// One value or a run of values (a span expands to its elements in order).
// float and double are kept apart only for list-directed output, which writes
// each with the shortest digits that read back to the same value.
class FmtArg {
 public:
  enum class Kind : std::uint8_t { Int, Float, Double, Text, Ints, Shorts, Floats, Doubles, Texts };

  FmtArg(int v) : kind_(Kind::Int), i_(v) {}
  FmtArg(long v) : kind_(Kind::Int), i_(v) {}
  FmtArg(long long v) : kind_(Kind::Int), i_(v) {}
  FmtArg(unsigned v) : kind_(Kind::Int), i_(v) {}
  FmtArg(unsigned long v) : kind_(Kind::Int), i_(static_cast<long long>(v)) {}
  FmtArg(unsigned long long v) : kind_(Kind::Int), i_(static_cast<long long>(v)) {}
  FmtArg(short v) : kind_(Kind::Int), i_(v) {}
  FmtArg(float v) : kind_(Kind::Float), d_(v) {}
  FmtArg(double v) : kind_(Kind::Double), d_(v) {}
  FmtArg(const char* s) : kind_(Kind::Text), s_(s) {}
  FmtArg(std::string_view s) : kind_(Kind::Text), s_(s) {}
  FmtArg(const std::string& s) : kind_(Kind::Text), s_(s) {}
  FmtArg(std::span<const int> v) : kind_(Kind::Ints), p_(v.data()), n_(v.size()) {}
  FmtArg(std::span<const short> v) : kind_(Kind::Shorts), p_(v.data()), n_(v.size()) {}
  FmtArg(std::span<const float> v) : kind_(Kind::Floats), p_(v.data()), n_(v.size()) {}
  FmtArg(std::span<const double> v) : kind_(Kind::Doubles), p_(v.data()), n_(v.size()) {}
  FmtArg(std::span<const std::string> v) : kind_(Kind::Texts), p_(v.data()), n_(v.size()) {}
  FmtArg(const std::vector<int>& v) : FmtArg(std::span<const int>(v)) {}
  FmtArg(const std::vector<float>& v) : FmtArg(std::span<const float>(v)) {}
  FmtArg(const std::vector<double>& v) : FmtArg(std::span<const double>(v)) {}
  FmtArg(const std::vector<std::string>& v) : FmtArg(std::span<const std::string>(v)) {}

  Kind kind() const { return kind_; }
  std::size_t count() const;  // number of values it stands for

 private:
  friend class ArgCursor;
  Kind kind_;
  long long i_ = 0;
  double d_ = 0;
  std::string_view s_;
  const void* p_ = nullptr;
  std::size_t n_ = 0;
};

// ---- formats --------------------------------------------------------------------
// A parsed format such as "(1X,A8,3(F10.3,2X),/,'Total',I6)" (notation in
// editdesc.h). Parse once, use many times.
class Format {
 public:
  explicit Format(std::string_view spec);  // throws std::invalid_argument when malformed
  ~Format();
  Format(Format&&) noexcept;
  Format& operator=(Format&&) noexcept;

  // Appends the records written for `args` to `out`, each ended by CR LF.
  void write(std::string& out, std::span<const FmtArg> args) const;
  std::string operator()(std::initializer_list<FmtArg> args) const;

 private:
  EditFormat parsed_;
};

// Parses `spec` and writes `args` with it (see Format).
std::string formatted(std::string_view spec, std::initializer_list<FmtArg> args);

// One list-directed output: one blank, then the values in order. Numbers are
// separated from their neighbours by one blank (no blank is added next to a text
// that already begins or ends with one); integers in plain digits, reals with the
// shortest digits that read back to the same value, with a point or an exponent.
// Lines longer than 80 columns continue on a new line beginning with a blank.
std::string listLine(std::initializer_list<FmtArg> args);
std::string listLine(std::span<const FmtArg> args);

// A text file of CR LF records. Remembers whether any write failed, so that the
// caller can report "Error writing result file." at the end instead of per line.
// A file opened with openReplacing() (a user's file) is written as a replacement:
// close() puts it in place only when every write succeeded, and discard() or a
// failure leaves the old file as it was. A symbolic link at a working-file name
// (workfiles.h) is replaced, never written through; open() always does so.
class TextOut {
 public:
  TextOut() = default;
  explicit TextOut(const std::filesystem::path& path, bool append = false) { open(path, append); }
  bool open(const std::filesystem::path& path, bool append = false);  // created or rewritten
  bool openReplacing(const std::filesystem::path& path);
  bool isOpen() const { return file_ != nullptr || replace_.isOpen(); }
  bool ok() const { return isOpen() && ok_; }  // open and no failed write

  void write(const Format& f, std::initializer_list<FmtArg> args);
  void write(std::string_view spec, std::initializer_list<FmtArg> args);
  void list(std::initializer_list<FmtArg> args);  // one list-directed output
  void line(std::string_view text = {});          // one record as it stands
  void raw(std::string_view bytes);               // bytes as they are
  bool close();                                   // false when any write or the close failed
  void discard();  // a replacement is dropped; a plain file keeps what was written
  // Why the file could not be opened or written, or a replacement put in place, with the
  // file named (empty otherwise).
  const platform::WriteFailure& failure() const {
    return replace_.failure() ? replace_.failure() : failure_;
  }
  // Bytes written since the file was opened, and how many of them were its heading (a
  // report's banner and header), marked by the writer of the heading.
  std::uint64_t written() const { return written_; }
  void markHeading() {
    heading_ = written_;
    headed_ = true;
  }
  bool beyondHeading() const { return written_ > heading_; }
  // The heading has been marked: before that, whatever was written (a banner) is no part
  // of a report of its own.
  bool headed() const { return headed_; }
  // What has been written so far is a banner (no part of a report of its own).
  void markBanner() { banner_ = written_; }
  // Something beyond the heading, or before a heading beyond the banner, was written.
  bool ownContent() const { return headed_ ? written_ > heading_ : written_ > banner_; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  // A write of the file opened in place that failed: its file and why.
  void failed(platform::WriteFailure::Step step, int error);

  std::unique_ptr<std::FILE, Closer> file_;
  std::filesystem::path path_;
  platform::WriteFailure failure_;
  platform::ReplaceFile replace_;
  bool ok_ = true;
  std::uint64_t written_ = 0;
  std::uint64_t heading_ = 0;
  bool headed_ = false;
  std::uint64_t banner_ = 0;
  std::string buf_;
};

}  // namespace fw::eng
