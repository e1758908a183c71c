// The .xlsx reader: the package relationships name the workbook part, the workbook and
// its relationships name the first worksheet and the shared strings, and the worksheet's
// cells are read with Qt's XML stream reader. Every part is unpacked against one byte
// budget, and a part with a DTD is refused before any entity could be declared.
#include <zip.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

#include "fenwix/formats/text.h"
#include "fenwix/sheets/workbook.h"

namespace fw::sheets {
namespace {

// Pulls one worksheet out of an .xlsx package held in memory, on a single forward pass. A Reader
// owns the Archive, which unpacks one part at a time into a byte array, and an Xml cursor then
// walks those bytes. Relationship maps turn the ids found in one part into the names of the next.
// The shared strings must be loaded before the worksheet, because its cells refer to them by
// index. Failures travel up as false with a message in `error`, and ReadXlsx then empties the
// sheet.
const char* const kBadWorkbook = "The file is not a readable Excel workbook";

// Wraps a read-only libzip handle over the caller's buffer. Its budget is shared by the parts read
// through it and never refilled, so many middling parts can exhaust it just as one huge part can.
class Archive {
 public:
  Archive(const void* data, std::size_t size, std::uint64_t budget) : budget_(budget) {
    zip_error_t err;
    zip_error_init(&err);
    // The 0 leaves ownership of the buffer with the caller: libzip reads straight from it, so
    // `data` must outlive this object.
    zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
    if (src) {
      zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
      // A successful open hands the source to the archive; after a failed one it still belongs to
      // us and must be freed here.
      if (!zip_) zip_source_free(src);
    }
    zip_error_fini(&err);
  }
  ~Archive() {
    // Discarding closes the archive without trying to write anything back, and releases the source
    // with it.
    if (zip_) zip_discard(zip_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool open() const { return zip_ != nullptr; }

  enum class Got { Ok, Missing, Failed };
  // Unpacks the part `name` (names compare without case, as the package rules say).
  Got read(const std::string& name, QByteArray& out, std::string& error) {
    // Needs a non-null archive, so run() tests open() before the first read.
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    if (index < 0) return Got::Missing;
    zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!f) {
      error = std::string(kBadWorkbook) + ": its part " + name + " cannot be unpacked";
      return Got::Failed;
    }
    out.clear();
    char buf[1 << 15];
    for (;;) {
      const zip_int64_t n = zip_fread(f, buf, sizeof buf);
      if (n < 0) {
        zip_fclose(f);
        error = std::string(kBadWorkbook) + ": its part " + name + " is damaged";
        return Got::Failed;
      }
      if (n == 0) break;
      // Tested before the subtraction, since the unsigned budget would otherwise wrap round to a
      // huge value. With a budget of 65536, two full chunks of 32768 bytes bring it to 0; the end
      // of the part is still accepted then, but one more byte is refused.
      if (static_cast<std::uint64_t>(n) > budget_) {
        zip_fclose(f);
        error = "The workbook unpacks to more data than can be imported";
        return Got::Failed;
      }
      budget_ -= static_cast<std::uint64_t>(n);
      out.append(buf, static_cast<qsizetype>(n));
    }
    zip_fclose(f);
    return Got::Ok;
  }

 private:
  zip_t* zip_ = nullptr;
  std::uint64_t budget_;
};

// The reader of one part; refuses a DTD.
struct Xml {
  explicit Xml(const QByteArray& bytes) : r(bytes) {}
  QXmlStreamReader r;
  bool dtd = false;
  // The next start element; false at the end or on an error.
  bool nextStart() {
    while (!r.atEnd()) {
      const auto t = r.readNext();
      if (t == QXmlStreamReader::DTD) {
        dtd = true;
        // Raising an error also makes atEnd() true, so the loops stop and the callers' failed()
        // test covers a DTD like malformed XML; `dtd` just selects the message.
        r.raiseError(QStringLiteral("DTD"));
        return false;
      }
      if (t == QXmlStreamReader::StartElement) return true;
    }
    return false;
  }
  bool failed() const { return r.hasError(); }
};

std::string PartError(const std::string& part, const Xml& x) {
  // Comes first because the parser's own error text would be no more than the "DTD" raised in
  // nextStart().
  if (x.dtd) return std::string(kBadWorkbook) + ": its part " + part + " declares a DTD";
  return std::string(kBadWorkbook) + ": its part " + part + " is no well-formed XML (" +
         x.r.errorString().toStdString() + ")";
}

struct Rel {
  // The relationship type is a URI. Callers compare its tail, which the transitional and strict
  // forms of the format have in common.
  std::string type;
  std::string target;  // resolved part name, without a leading "/"
};

// The folder of a part name ("xl/workbook.xml" -> "xl/").
std::string FolderOf(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target resolved against the folder of its source part.
std::string Resolve(const std::string& folder, const std::string& target) {
  // A target with a leading "/" counts from the package root and ignores the folder:
  // "/xl/worksheets/../worksheets/data.xml" becomes "xl/worksheets/data.xml".
  std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    // The last segment has no "/" after it, so find() gives npos and min() cuts it to the end of
    // the text; `start` then passes the size and ends the loop.
    const auto end = std::min(joined.find('/', start), joined.size());
    const std::string seg = joined.substr(start, end - start);
    if (seg == "..") {
      // A surplus ".." is dropped at the root: "xl/" with "../../a.xml" gives "a.xml".
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// The relationships part of `part` ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels").
std::string RelsOf(const std::string& part) {
  const std::string folder = FolderOf(part);
  return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  // The size test guards the subtraction, which would wrap for a text shorter than the tail.
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Good for one run: strings_ grows and the archive's budget shrinks as parts are read, and neither
// is reset.
class Reader {
 public:
  Reader(const void* data, std::size_t size, const Limits& limits)
      : zip_(data, size, limits.maxUnpackedBytes), limits_(limits) {}

  bool run(Sheet& sheet, std::string& error) {
    if (!zip_.open()) return fail(error, kBadWorkbook);
    std::map<std::string, Rel> rootRels;
    if (!readRels("_rels/.rels", "", rootRels, error)) return false;
    // Stands when the root relationships are absent or name no office document. If several do, the
    // last in Id order wins.
    std::string workbook = "xl/workbook.xml";
    for (const auto& [id, rel] : rootRels)
      if (EndsWith(rel.type, "/officeDocument")) workbook = rel.target;

    std::map<std::string, Rel> bookRels;
    if (!readRels(RelsOf(workbook), FolderOf(workbook), bookRels, error)) return false;
    std::string sheetPart;
    if (!firstWorksheet(workbook, bookRels, sheet.name, sheetPart, error)) return false;
    // Has to precede readSheet(), which looks up cells of type "s" in strings_.
    for (const auto& [id, rel] : bookRels)
      if (EndsWith(rel.type, "/sharedStrings") && !readSharedStrings(rel.target, error))
        return false;
    return readSheet(sheetPart, sheet, error);
  }

 private:
  static bool fail(std::string& error, const std::string& text) {
    error = text;
    return false;
  }

  // Fetches a part and decides what its absence means: an error if it is required, otherwise
  // success with empty bytes. After Got::Failed the message is already in `error`.
  bool part(const std::string& name, QByteArray& bytes, std::string& error, bool required) {
    switch (zip_.read(name, bytes, error)) {
      case Archive::Got::Ok:
        return true;
      case Archive::Got::Missing:
        if (!required) {
          // Archive::read() leaves the buffer untouched for a missing part, so old content is
          // cleared here.
          bytes.clear();
          return true;
        }
        return fail(error, std::string(kBadWorkbook) + ": it has no part " + name);
      case Archive::Got::Failed:
        return false;
    }
    return false;
  }

  bool readRels(const std::string& name, const std::string& folder,
                std::map<std::string, Rel>& rels, std::string& error) {
    QByteArray bytes;
    if (!part(name, bytes, error, false)) return false;
    // A missing relationships part means no relationships; parsing the empty bytes would report an
    // XML error instead.
    if (bytes.isEmpty()) return true;
    Xml x(bytes);
    while (x.nextStart()) {
      if (x.r.name() != u"Relationship") continue;
      const auto a = x.r.attributes();
      // An external target is an address outside the package, not a part name that could be
      // resolved.
      if (a.value("TargetMode") == u"External") continue;
      // The folder is that of the part owning the relationships, not of the .rels part itself. A
      // repeated Id replaces the earlier entry.
      rels[a.value("Id").toString().toStdString()] = {
          a.value("Type").toString().toStdString(),
          Resolve(folder, a.value("Target").toString().toStdString())};
    }
    if (x.failed()) return fail(error, PartError(name, x));
    return true;
  }

  bool firstWorksheet(const std::string& workbook, const std::map<std::string, Rel>& rels,
                      std::string& sheetName, std::string& sheetPart, std::string& error) {
    QByteArray bytes;
    if (!part(workbook, bytes, error, true)) return false;
    Xml x(bytes);
    while (x.nextStart()) {
      if (x.r.name() != u"sheet") continue;
      std::string id;
      for (const auto& a : x.r.attributes())
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
          id = a.value().toString().toStdString();
      const auto rel = rels.find(id);
      // Passes over chart sheets and entries whose id has no relationship, so the first real
      // worksheet is taken even if a chart precedes it.
      if (rel == rels.end() || !EndsWith(rel->second.type, "/worksheet")) continue;
      sheetName = x.r.attributes().value("name").toString().toStdString();
      sheetPart = rel->second.target;
      return true;
    }
    // Checked first: a parse that stopped early does not prove that the workbook has no worksheet.
    if (x.failed()) return fail(error, PartError(workbook, x));
    return fail(error, "The workbook has no worksheet");
  }

  // The text of a string item (<si> or <is>): its <t> runs, without phonetic runs.
  bool stringItem(Xml& x, QString& text) {
    // Called with the reader on the opening tag and returns true on the matching closing tag. The
    // name is copied because the reader moves on, and it serves for both <si> and <is>.
    const QString end = x.r.name().toString();
    text.clear();
    while (!x.r.atEnd()) {
      const auto t = x.r.readNext();
      if (t == QXmlStreamReader::DTD) return false;
      if (t == QXmlStreamReader::EndElement && x.r.name() == end) return true;
      if (t != QXmlStreamReader::StartElement) continue;
      if (x.r.name() == u"rPh") {
        // Skipping the whole element keeps its inner <t> out of the text: the runs "ri" and "ch"
        // followed by a phonetic run give "rich".
        x.r.skipCurrentElement();
      } else if (x.r.name() == u"t") {
        text += x.r.readElementText();
      }
    }
    return false;
  }

  bool readSharedStrings(const std::string& name, std::string& error) {
    QByteArray bytes;
    if (!part(name, bytes, error, false)) return false;
    Xml x(bytes);
    QString text;
    while (x.nextStart()) {
      if (x.r.name() != u"si") continue;
      if (!stringItem(x, text)) break;
      // An empty item is stored too, since a cell names its string by position and a gap would
      // shift the later ones.
      strings_.push_back(text.toStdString());
    }
    if (x.failed()) return fail(error, PartError(name, x));
    return true;
  }

  bool readSheet(const std::string& name, Sheet& sheet, std::string& error) {
    QByteArray bytes;
    if (!part(name, bytes, error, true)) return false;
    Xml x(bytes);
    int row = -1;
    int col = -1;
    while (x.nextStart()) {
      if (x.r.name() == u"row") {
        const auto r = x.r.attributes().value("r");
        // Row numbers in the file count from 1, here from 0. A row without a number follows the
        // previous one; zero, a negative number or text becomes -2 and is refused below.
        row = r.isEmpty() ? row + 1 : (r.toInt() > 0 ? r.toInt() - 1 : -2);
        if (row < 0) return fail(error, std::string(kBadWorkbook) + ": a row number is invalid");
        // Lets the first cell without a reference land in column 0 after the increment.
        col = -1;
        continue;
      }
      if (x.r.name() != u"c") continue;
      const auto a = x.r.attributes();
      const std::string ref = a.value("r").toString().toStdString();
      if (!ref.empty()) {
        int r = 0;
        int c = 0;
        if (!ParseCellName(ref, r, c))
          return fail(error, std::string(kBadWorkbook) + ": the cell reference \"" +
                                 fw::text::quotedExcerpt(ref) + "\" is invalid");
        // The reference overrides the running position, and later cells without one continue from
        // it: after C1 comes D1.
        row = r;
        col = c;
      } else {
        // A cell met before any <row> is put in the first row.
        row = std::max(row, 0);
        ++col;
      }
      // Positions count from 0, so an index equal to the limit is already one too far. The test
      // precedes the reading of the value, so it applies to blank cells as well.
      if (row >= limits_.maxRows || col >= limits_.maxCols)
        return fail(error, "The worksheet has a cell beyond row " +
                               std::to_string(limits_.maxRows) + " or column " +
                               std::to_string(limits_.maxCols) + ": " + CellName(row, col));
      SheetCell cell;
      cell.row = row;
      cell.col = col;
      if (!cellValue(x, a.value("t").toString(), cell, error)) {
        // cellValue() sets no message when the XML itself is broken; leaving the loop lets the
        // check below write it. Otherwise its own message stands.
        if (x.failed()) break;
        return false;
      }
      // Blank cells are dropped before the count, so they do not use up maxCells.
      if (cell.text.empty()) continue;
      if (sheet.cells.size() >= limits_.maxCells)
        return fail(error, "The worksheet has more than " + std::to_string(limits_.maxCells) +
                               " cells to import");
      sheet.cells.push_back(std::move(cell));
    }
    if (x.failed()) return fail(error, PartError(name, x));
    // References may place cells in any order, so they are sorted by row, then column. Being
    // stable, the sort keeps two entries for the same cell in file order.
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(),
                     [](const SheetCell& p, const SheetCell& q) {
                       return p.row != q.row ? p.row < q.row : p.col < q.col;
                     });
    return true;
  }

  // Reads the <c> element's content into `cell`; an empty text leaves no cell.
  bool cellValue(Xml& x, const QString& type, SheetCell& cell, std::string& error) {
    QString v;
    QString inlineText;
    bool haveV = false;
    while (!x.r.atEnd()) {
      const auto t = x.r.readNext();
      if (t == QXmlStreamReader::DTD) return false;
      // This is the cell's own end tag, because child elements are consumed whole below. The
      // reader stops here, ready for nextStart() to find the next cell.
      if (t == QXmlStreamReader::EndElement && x.r.name() == u"c") break;
      if (t != QXmlStreamReader::StartElement) continue;
      if (x.r.name() == u"v") {
        v = x.r.readElementText();
        haveV = true;
      } else if (x.r.name() == u"is") {
        if (!stringItem(x, inlineText)) return false;
      } else {
        // Passes over other children such as the formula <f>; its stored result in <v> is what
        // gets imported.
        x.r.skipCurrentElement();
      }
    }
    if (x.failed()) return false;
    if (type == u"inlineStr") {
      cell.text = inlineText.toStdString();
      return true;
    }
    // Without a <v> the text stays empty and readSheet() leaves the cell out, as for a cell that
    // carries formatting alone.
    if (!haveV) return true;
    if (type == u"s") {
      bool ok = false;
      const qulonglong index = v.trimmed().toULongLong(&ok);
      // Valid indexes run from 0 to size - 1: with two shared strings, index 7 is refused rather
      // than read past the end.
      if (!ok || index >= strings_.size())
        return fail(error, std::string(kBadWorkbook) + ": cell " + CellName(cell.row, cell.col) +
                               " names a shared string it does not have");
      cell.text = strings_[index];
    } else if (type == u"b") {
      cell.text = v.trimmed() == u"1" ? "TRUE" : "FALSE";
    } else if (type == u"e" || type == u"str" || type == u"d") {
      // Kept as stored and not parsed, so a formula's text result "2" does not become a number.
      cell.text = v.toStdString();
    } else {
      const std::string s = v.trimmed().toStdString();
      double value = 0.0;
      // from_chars ignores the locale, so the decimal sign is a point whatever the user's
      // settings.
      const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
      // The whole text must be a finite number: "1.50E+2" becomes 150, while "12abc", "nan" and
      // the overflowing "1e999" stay text.
      if (res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(value)) {
        cell.number = true;
        cell.value = value;
        cell.text = NumberText(value);
      } else {
        cell.text = v.toStdString();
      }
    }
    return true;
  }

  Archive zip_;
  // Row, column and cell limits are applied in readSheet(); the byte limit went to the archive at
  // construction.
  Limits limits_;
  std::vector<std::string> strings_;
};

}  // namespace

// Reads the buffer in place, so it must stay valid during the call. The sheet is emptied first
// because cells are appended and counted against the limit, and again on failure so that no
// half-read name or cells reach the caller.
bool ReadXlsx(const void* data, std::size_t size, Sheet& sheet, std::string& error,
              const Limits& limits) {
  sheet = {};
  Reader reader(data, size, limits);
  if (reader.run(sheet, error)) return true;
  sheet = {};
  return false;
}

}  // namespace fw::sheets
