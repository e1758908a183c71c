// The lengths of an .xls file checked the way libfreexl will use them (see xls_check.h).
// The library reads: the 512-byte header; the first sector of the directory, whose
// entries it scans up to the one named "Workbook" or "Book", converting each name of the
// length the entry states; the workbook stream, either along its sector chain or, when it
// is no larger than the header's mini-stream cutoff, as the first bytes of the root
// entry's stream; and then the stream's records, one at a time into a buffer of 8224
// bytes, taking the texts of the sheet names, number formats, cells and the shared
// string table (which the library follows across its CONTINUE records) at the lengths
// they state. Each of those reads is checked here against what really holds it.
#include "xls_check.h"

#include <cstdint>
#include <vector>

namespace fw::sheets {
namespace {

std::uint32_t U16(const unsigned char* p) { return p[0] | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t U32(const unsigned char* p) { return U16(p) | (U16(p + 2) << 16); }

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kRecordBuffer = 8224;
constexpr std::uint32_t kMostStrings = 1024 * 1024;  // the library gives up beyond

// Record types that hold texts.
constexpr std::uint32_t kBof = 0x0809;
constexpr std::uint32_t kEof = 0x000A;
constexpr std::uint32_t kSheet = 0x0085;
constexpr std::uint32_t kFormat = 0x041E;
constexpr std::uint32_t kLabel = 0x0204;
constexpr std::uint32_t kSst = 0x00FC;
constexpr std::uint32_t kContinue = 0x003C;
// The size of a sheet, from which the library allocates its cells.
constexpr std::uint32_t kDimension = 0x0200;

class CompoundFile {
 public:
  CompoundFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  // Empty when the workbook stream could be assembled into `stream`.
  std::string workbookStream(std::vector<unsigned char>& stream) {
    if (size_ < 512) return "it is shorter than its header";
    const std::uint32_t shift = U16(data_ + 0x1E);
    if (shift != 9 && shift != 12) return "its header states a sector size it cannot have";
    sector_ = std::size_t{1} << shift;
    if (!readFat()) return "its table of sectors is damaged";

    // The first directory sector, scanned up to the workbook's entry.
    const unsigned char* dir = at(U32(data_ + 0x30));
    if (!dir) return "its directory lies beyond its end";
    std::uint32_t rootStart = 0, rootSize = 0, start = 0, size = 0;
    bool found = false;
    for (std::size_t e = 0; e < sector_ / 128 && !found; ++e) {
      const unsigned char* entry = dir + e * 128;
      const std::uint32_t nameBytes = U16(entry + 64);
      if (nameBytes > 64)
        return "its directory entry " + std::to_string(e + 1) + " states a name of " +
               std::to_string(nameBytes) + " bytes, in a field of 64";
      std::string name;
      for (std::uint32_t i = 0; i + 1 < nameBytes; i += 2) {
        const std::uint32_t c = U16(entry + i);
        if (c == 0) break;
        name += c < 0x80 ? static_cast<char>(c) : '?';
      }
      if (name == "Root Entry") {
        rootStart = U32(entry + 116);
        rootSize = U32(entry + 120);
      } else if (name == "Workbook" || name == "Book") {
        start = U32(entry + 116);
        size = U32(entry + 120);
        found = true;
      }
    }
    if (!found) return "it holds no workbook stream";

    // The library takes the mini-stream cutoff from the header only when the file has mini
    // sectors.
    const std::uint32_t cutoff = U32(data_ + 0x40) > 0 ? U32(data_ + 0x38) : 0;
    if (size <= cutoff) {
      // A small stream: the library takes the first bytes of the root entry's stream,
      // which it loads whole.
      if (size > rootSize) return "its workbook stream is larger than the stream that holds it";
      std::uint32_t sectors = 0;
      if (!chain(rootStart, rootSize, stream, sectors) || stream.size() != rootSize)
        return "the stream of its root entry is damaged";
      stream.resize(size);
      return {};
    }
    std::uint32_t sectors = 0;
    if (!chain(start, size, stream, sectors) || stream.size() != size ||
        sectors != (static_cast<std::uint64_t>(size) + sector_ - 1) / sector_)
      return "its workbook stream does not have the length it states";
    return {};
  }

 private:
  // The bytes of sector `k`, or null when the file does not hold all of it.
  const unsigned char* at(std::uint32_t k) const {
    const std::uint64_t offset = (static_cast<std::uint64_t>(k) + 1) * sector_;
    return offset + sector_ <= size_ ? data_ + offset : nullptr;
  }

  // The sector table as the library assembles it: every sector the header's list names
  // (an unused entry is 0xFFFFFFFF), then those of the further list sectors it counts.
  bool readFat() {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < 109; ++i)
      if (const std::uint32_t id = U32(data_ + 0x4C + 4 * i); id != 0xFFFFFFFF) ids.push_back(id);
    std::uint32_t next = U32(data_ + 0x44);
    const std::uint32_t lists = U32(data_ + 0x48);
    if (lists > size_ / sector_) return false;
    for (std::uint32_t d = 0; d < lists; ++d) {
      const unsigned char* p = at(next);
      if (!p) return false;
      for (std::size_t i = 0; i + 4 < sector_; i += 4)
        if (const std::uint32_t id = U32(p + i); id != 0xFFFFFFFF) ids.push_back(id);
      next = U32(p + sector_ - 4);
    }
    if (ids.size() > size_ / sector_) return false;
    for (const std::uint32_t id : ids) {
      const unsigned char* p = at(id);
      if (!p) return false;
      for (std::size_t i = 0; i < sector_; i += 4) fat_.push_back(U32(p + i));
    }
    return true;
  }

  // Follows the chain from `first` for `bytes` bytes; false on a broken chain, or one that
  // does not end where the bytes do.
  bool chain(std::uint32_t first, std::uint32_t bytes, std::vector<unsigned char>& out,
             std::uint32_t& sectors) const {
    out.clear();
    std::uint32_t k = first;
    for (;;) {
      const unsigned char* p = at(k);
      if (!p || sectors > fat_.size()) return false;
      ++sectors;
      const std::size_t take = std::min<std::size_t>(sector_, bytes - out.size());
      out.insert(out.end(), p, p + take);
      if (k >= fat_.size()) return false;
      if (fat_[k] == kEndOfChain) return true;
      // A chain that goes on past the stated length: the library would follow it, with
      // its count of the bytes left wrapping round.
      if (out.size() >= bytes) return false;
      k = fat_[k];
    }
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t sector_ = 512;
  std::vector<std::uint32_t> fat_;
};

// A text's header at `p` in a record of `n` bytes, as the library reads it: the flags
// byte, then a 16-bit count of formatting runs and a 32-bit length of further data when
// the flags say so. False when the header is not in the record.
struct TextHead {
  bool wide = false;
  std::uint32_t headBytes = 0;  // the flags and the optional fields
  std::uint32_t extra = 0;      // bytes after the characters, as the library counts them
  bool read(const unsigned char* d, std::uint64_t p, std::uint64_t n) {
    if (p + 1 > n) return false;
    const unsigned char flags = d[p];
    wide = flags & 0x01;
    headBytes = 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    if (p + headBytes > n) return false;
    const std::uint32_t runs = (flags & 0x08) ? U16(d + p + 1) : 0;
    const std::uint32_t more = (flags & 0x04) ? U32(d + p + 1 + ((flags & 0x08) ? 2 : 0)) : 0;
    extra = more + runs * 4;  // in 32 bits, as the library adds them
    return true;
  }
};

// The shared string table as the library walks it, record by record.
class SharedStrings {
 public:
  enum class Step { Ok, Stop, Refuse };

  Step record(const unsigned char* d, std::uint64_t n, bool continuation) {
    std::uint64_t p = 0;
    if (!started_ && !continuation) {
      started_ = true;
      if (n < 8) return Step::Refuse;
      count_ = U32(d + 4);
      if (count_ > kMostStrings) return Step::Stop;  // the library gives up on the file
      p = 8;
    } else if (!started_) {
      return Step::Ok;
    } else if (length_ > 0) {
      // The rest of a string cut at the end of the last record: a flags byte, then the
      // characters still missing.
      if (n < 1) return Step::Refuse;
      const bool wide = d[0] & 0x01;
      p = 1 + static_cast<std::uint64_t>(length_ - done_) * (wide ? 2 : 1);
      if (p > n) return Step::Refuse;
      p += skip_;
      if (p > n + kRecordBuffer) return Step::Refuse;  // skips past the next record
      const std::uint32_t after = p >= n ? static_cast<std::uint32_t>(p - n) : 0;
      ++index_;
      length_ = done_ = 0;
      skip_ = after;
      nextSkip_ = 0;
    }
    for (; index_ < count_; ++index_) {
      if (p >= n) return Step::Ok;
      p += nextSkip_;
      if (p + 2 > n) return Step::Refuse;
      const std::uint32_t length = U16(d + p);
      p += 2;
      TextHead head;
      if (!head.read(d, p, n)) return Step::Refuse;
      p += head.headBytes;
      skip_ = head.extra;
      nextSkip_ = 0;
      done_ = 0;
      length_ = length;
      const std::uint64_t required = static_cast<std::uint64_t>(length) * (head.wide ? 2 : 1);
      if (required > n - p) {
        done_ = static_cast<std::uint32_t>(head.wide ? (n - p) / 2 : n - p);
        return Step::Ok;  // continued in the next record
      }
      if (length == 0) return Step::Stop;  // the library refuses the file
      p += required + skip_;
      // Formatting runs and further data may reach into the next record, never past it:
      // the library counts its place in 32 bits, and a skip of gigabytes wraps round.
      if (p > n + kRecordBuffer) return Step::Refuse;
      nextSkip_ = p >= n ? static_cast<std::uint32_t>(p - n) : 0;
      length_ = 0;
      skip_ = 0;
    }
    return Step::Ok;
  }

 private:
  bool started_ = false;
  std::uint32_t count_ = 0, index_ = 0;
  std::uint32_t length_ = 0, done_ = 0, skip_ = 0, nextSkip_ = 0;
};

// Whether a text of `chars` characters with its header at `p` fits a record of `n` bytes.
bool TextFits(const unsigned char* d, std::uint64_t p, std::uint64_t n, std::uint32_t chars) {
  TextHead head;
  return head.read(d, p, n) &&
         p + head.headBytes + static_cast<std::uint64_t>(chars) * (head.wide ? 2 : 1) <= n;
}

std::string RecordError(std::size_t number, const char* what) {
  return "its record " + std::to_string(number) + " (" + what +
         ") states a longer text than it holds";
}

}  // namespace

std::string XlsLengthError(const unsigned char* data, std::size_t size) {
  std::vector<unsigned char> stream;
  CompoundFile file(data, size);
  if (std::string why = file.workbookStream(stream); !why.empty()) return why;

  const unsigned char* s = stream.data();
  const std::size_t len = stream.size();
  bool biff8 = false;
  std::uint32_t previous = 0;
  SharedStrings strings;
  std::size_t number = 0;
  bool sized = false;     // the current sheet's size was given
  bool afterEnd = false;  // the record before was the end of a sheet's records
  for (std::size_t pos = 0; pos + 4 <= len;) {
    const std::uint32_t type = U16(s + pos);
    const std::uint32_t n = U16(s + pos + 2);
    if ((type == 0 && n == 0) || n > kRecordBuffer || pos + 4 + n > len) break;
    const unsigned char* d = s + pos + 4;
    ++number;
    if (number == 1) {
      const std::uint32_t version = n >= 2 ? U16(d) : 0;
      if (type != kBof || (version != 0x0500 && version != 0x0600))
        return "its workbook stream does not begin with the header of an Excel 5 to 2003 workbook";
      biff8 = version == 0x0600;
    }
    switch (type) {
      case kBof:
        // Only a header right after the end of the records before starts another sheet's
        // records for the library; one anywhere else it passes over.
        if (afterEnd) sized = false;
        break;
      case kDimension:
        // The library takes a sheet's size from where the record says, and a second size
        // for the same sheet changes it over the cells it allocated for the first.
        if (n < (biff8 ? 14u : 10u))
          return "its record " + std::to_string(number) + " (a sheet's size) is cut short";
        if (sized)
          return "its record " + std::to_string(number) + " gives a sheet's size a second time";
        sized = true;
        break;
      case kSheet:
        // The name's characters follow its flags byte (wide when it is not 0) in Excel 97
        // and later, its length byte in Excel 5.
        if (n < 8 || (biff8 ? 8u + d[6] * (d[7] != 0 ? 2u : 1u) > n : 7u + d[6] > n))
          return RecordError(number, "a sheet's name");
        break;
      case kFormat:
        if (biff8 ? n < 4 || !TextFits(d, 4, n, U16(d + 2)) : n < 4 || 3u + d[3] > n)
          return RecordError(number, "a number format");
        break;
      case kLabel:
        if (n < 8 || (biff8 ? !TextFits(d, 8, n, U16(d + 6)) : 8u + U16(d + 6) > n))
          return RecordError(number, "a cell's text");
        break;
      case kSst:
      case kContinue: {
        if (type == kContinue && previous != kSst) break;
        const auto step = strings.record(d, n, type == kContinue);
        if (step == SharedStrings::Step::Refuse)
          return "its table of shared strings (record " + std::to_string(number) +
                 ") states a longer text than it holds";
        if (step == SharedStrings::Step::Stop) return {};  // the library stops reading there
        break;
      }
      default:
        break;
    }
    if (type != kContinue) previous = type;
    afterEnd = type == kEof;
    pos += 4 + n;
  }
  return {};
}

}  // namespace fw::sheets
