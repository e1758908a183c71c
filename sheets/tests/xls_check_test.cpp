// The .xls reader's guard: every length a file states checked before libfreexl reads it,
// on compound documents built here byte by byte, and a reading child that ends on a fault
// told to the caller.
#include "xls_check.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "fenwix/sheets/workbook.h"
#include "fw_test.h"
#include "xls_read.h"

namespace fs = std::filesystem;
using namespace fw::sheets;
using namespace std::string_literals;

namespace {

fs::path CheckData(const char* name) { return fwtest::sourceDir() / "sheets/tests/data" / name; }

}  // namespace

namespace {

void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
std::string Record(std::uint32_t type, const std::string& body) {
  std::string r(4, '\0');
  Put16(r, 0, type);
  Put16(r, 2, static_cast<std::uint32_t>(body.size()));
  return r + body;
}
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (const int c : b) s += static_cast<char>(c);
  return s;
}
// An Excel 97 workbook stream: its header, the records given, its end.
std::string Biff8(const std::string& records) {
  return Record(0x0809, Bytes({0, 6, 5, 0}) + std::string(12, '\0')) + records + Record(0x000A, "");
}

// A compound document of 512-byte sectors holding `stream` as its workbook stream: the
// sector table in sector 0, the directory in sector 1, the stream from sector 2 on, with
// `statedSize` (when not 0) as the size its directory entry gives.
std::string Compound(const std::string& stream, std::uint32_t statedSize = 0,
                     std::uint32_t nameBytes = 18) {
  const std::size_t sectors = (stream.size() + 511) / 512;
  std::string f(512 * (3 + sectors), '\0');
  const char sig[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  f.replace(0, 8, sig, 8);
  Put16(f, 0x18, 0x3E);
  Put16(f, 0x1A, 3);
  Put16(f, 0x1C, 0xFFFE);
  Put16(f, 0x1E, 9);
  Put16(f, 0x20, 6);
  Put32(f, 0x2C, 1);           // one sector of the sector table
  Put32(f, 0x30, 1);           // the directory in sector 1
  Put32(f, 0x38, 0);           // no mini streams
  Put32(f, 0x3C, 0xFFFFFFFE);  // no mini sector table
  Put32(f, 0x44, 0xFFFFFFFE);
  for (int i = 0; i < 109; ++i) Put32(f, 0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
  const std::size_t fat = 512;
  Put32(f, fat, 0xFFFFFFFD);
  Put32(f, fat + 4, 0xFFFFFFFE);
  for (std::size_t k = 0; k < sectors; ++k)
    Put32(f, fat + 4 * (2 + k), k + 1 == sectors ? 0xFFFFFFFE : static_cast<std::uint32_t>(3 + k));
  for (std::size_t k = 2 + sectors; k < 128; ++k) Put32(f, fat + 4 * k, 0xFFFFFFFF);
  const auto entry = [&](std::size_t at, const char* name, int type, std::uint32_t start,
                         std::uint32_t size, std::uint32_t bytes) {
    for (std::size_t i = 0; name[i]; ++i) f[at + 2 * i] = name[i];
    Put16(f, at + 64, bytes);
    f[at + 66] = static_cast<char>(type);
    Put32(f, at + 68, 0xFFFFFFFF);
    Put32(f, at + 72, 0xFFFFFFFF);
    Put32(f, at + 76, type == 5 ? 1 : 0xFFFFFFFF);
    Put32(f, at + 116, start);
    Put32(f, at + 120, size);
  };
  const std::size_t dir = 1024;
  entry(dir, "Root Entry", 5, 0xFFFFFFFE, 0, 22);
  entry(dir + 128, "Workbook", 2, 2, statedSize ? statedSize : stream.size(), nameBytes);
  f.replace(1536, stream.size(), stream);
  return f;
}

// The shared string table: the count, then the strings (each its length, flags, bytes).
std::string Sst(std::uint32_t count, const std::string& strings) {
  std::string head(8, '\0');
  Put32(head, 0, count);
  Put32(head, 4, count);
  return Record(0x00FC, head + strings);
}
std::string Str(std::uint32_t chars, int flags, const std::string& bytes) {
  std::string s(2, '\0');
  Put16(s, 0, chars);
  return s + static_cast<char>(flags) + bytes;
}
// A cell's text record: row 4, column 0, format 15, then the text.
std::string Label(std::uint32_t chars, const std::string& bytes) {
  return Record(0x0204, Bytes({4, 0, 0, 0, 15, 0}) + Str(chars, 0, bytes));
}
// A sheet's entry: its stream position, visible worksheet, the name.
std::string SheetEntry(int chars, const std::string& name) {
  return Record(0x0085, std::string(6, '\0') + static_cast<char>(chars) + '\0' + name);
}

}  // namespace

// Every length an .xls file states is checked against what holds it before libfreexl reads
// the file (the library reads as far as a length says, past its buffers): a directory
// entry's name, a sheet's name, a cell's text, the shared strings and their continuations,
// the stream's size. A file that states too much is refused with the reason; well-formed
// texts, a string continued in the next record included, pass.
TEST(ReadXls, StatedLengthsAreCheckedBeforeTheLibraryReads) {
  const std::string cont = Record(0x003C, Bytes({0}) + "ensis");  // flags, the rest
  const struct {
    const char* name;
    std::string file;
    const char* error;  // empty: the file passes
  } cases[] = {
      {"well-formed texts",
       Compound(Biff8(SheetEntry(6, "matrix") + Sst(2, Str(5, 0, "plots") + Str(2, 1, "A\0B\0"s)) +
                      Label(4, "ACRU"))),
       ""},
      {"a shared string continued", Compound(Biff8(Sst(1, Str(9, 0, "cana")) + cont)), ""},
      {"a directory name of 65535 bytes", Compound(Biff8(""), 0, 0xFFFF),
       "its directory entry 2 states a name of 65535 bytes, in a field of 64"},
      {"a sheet's name longer than its record", Compound(Biff8(SheetEntry(200, "matrix"))),
       "its record 2 (a sheet's name) states a longer text than it holds"},
      {"a cell's text longer than its record", Compound(Biff8(Label(300, "ACRU"))),
       "its record 2 (a cell's text) states a longer text than it holds"},
      {"a continuation shorter than the string's rest",
       Compound(Biff8(Sst(1, Str(60, 0, "cana")) + cont)),
       "its table of shared strings (record 3) states a longer text than it holds"},
      {"formatting runs that skip past the continuation",
       Compound(Biff8(Sst(2, Str(4, 8, Bytes({100, 0}) + "cana")) + cont)),
       "its table of shared strings (record 3) states a longer text than it holds"},
      {"further data of 4 gigabytes after a string",
       Compound(Biff8(Sst(2, Str(1, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + "x") + Str(1, 0, "y")))),
       "its table of shared strings (record 2) states a longer text than it holds"},
      {"a stream larger than its sectors", Compound(Biff8(""), 4096),
       "its workbook stream does not have the length it states"},
      {"a sheet's size cut short", Compound(Biff8(Record(0x0200, std::string(4, '\0')))),
       "its record 2 (a sheet's size) is cut short"},
      {"a sheet's size given twice",
       Compound(
           Biff8(Record(0x0200, std::string(14, '\0')) + Record(0x0200, std::string(14, '\0')))),
       "its record 3 gives a sheet's size a second time"},
      {"a sheet's size again after a header inside the sheet's records",
       Compound(Biff8(Record(0x0200, std::string(14, '\0')) +
                      Record(0x0809, Bytes({0, 6, 0x10, 0}) + std::string(12, '\0')) +
                      Record(0x0200, std::string(14, '\0')))),
       "its record 4 gives a sheet's size a second time"},
      {"a sheet's size in each sheet",
       Compound(Biff8(Record(0x0200, std::string(14, '\0')) + Record(0x000A, "") +
                      Record(0x0809, Bytes({0, 6, 0x10, 0}) + std::string(12, '\0')) +
                      Record(0x0200, std::string(14, '\0')))),
       ""},
      {"a stream whose sectors go on past its size",
       Compound(Biff8(Record(0x00E1, std::string(600, '\0'))), 100),
       "its workbook stream does not have the length it states"},
  };
  fwtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* data = reinterpret_cast<const unsigned char*>(c.file.data());
    EXPECT_EQ(XlsLengthError(data, c.file.size()), c.error);
    if (!*c.error) continue;
    // The program's reader refuses it the same way, without the library.
    fwtest::writeFile(dir / "book.xls", c.file);
    Sheet s;
    std::string error;
    EXPECT_FALSE(ReadFirstSheet(dir / "book.xls", s, error));
    EXPECT_EQ(error, std::string("The file is not a readable Excel workbook: ") + c.error);
  }
  // A workbook written by another program passes.
  const std::string real = fwtest::readFile(CheckData("made_elsewhere.xls"));
  EXPECT_EQ(XlsLengthError(reinterpret_cast<const unsigned char*>(real.data()), real.size()), "");
}

namespace {

int CrashesOnOpen(const char*, int) {
  std::abort();  // as a library that meets a fault, or a checker that reports one
}

}  // namespace

// A reading child that ends on a fault is told to the caller (the fuzz targets fail on it),
// and the read fails as an unreadable file; a child that answers normally is not.
TEST(ReadXls, AChildThatEndsOnAFaultIsTold) {
  std::vector<std::string> faults;
  Limits limits;
  limits.childFault = [&](const std::string& what) { faults.push_back(what); };
  Sheet s;
  std::string error;
  EXPECT_FALSE(ReadInChild(CheckData("made_elsewhere.xls"), s, error, limits, CrashesOnOpen));
  EXPECT_EQ(error, "The file is not a readable Excel workbook");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "the child reading " + CheckData("made_elsewhere.xls").string() +
                           " ended on signal " + std::to_string(SIGABRT));
  faults.clear();
  EXPECT_TRUE(ReadInChild(CheckData("made_elsewhere.xls"), s, error, limits)) << error;
  EXPECT_TRUE(faults.empty());
}
