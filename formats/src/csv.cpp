// Comma-delimited fields, written and split (see csv.h).
#include "fenwix/formats/csv.h"

#include <stdexcept>

#include "fenwix/formats/format.h"

namespace fw::csv {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Blanks at either end, commas, quotes and line ends call for quotes; an empty text stays a bare
// empty field.
bool needsQuotes(std::string_view s) {
  if (s.empty()) return false;
  if (blank(s.front()) || blank(s.back())) return true;
  return s.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

std::string field(std::string_view text) {
  if (!needsQuotes(text)) return std::string(text);
  std::string q = "\"";
  for (const char c : text) {
    // A quote inside is doubled, which split undoes: a"b is written as "a""b".
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

// The comma goes before every field but the first, so a line never ends in a spare one. empty(3)
// on a new line writes ",,", which is three fields.
void Line::next() {
  if (fields_++ > 0) line_ += ',';
}

Line& Line::text(std::string_view s) {
  next();
  line_ += field(s);
  return *this;
}

Line& Line::number(std::string_view s) {
  next();
  line_ += field(s);
  return *this;
}

Line& Line::empty(int count) {
  for (int k = 0; k < count; ++k) next();
  return *this;
}

void Out::row(const Line& line) {
  // Checked before anything is written, so a line meant for another file leaves this one
  // unchanged.
  if (line.file() != file_)
    throw std::logic_error("a line of one comma-delimited file written to another");
  if (out_) {
    out_->line(line.str());
  } else {
    bytes_ += line.str();
    bytes_ += "\r\n";
  }
}

bool Out::ok() const { return out_ == nullptr || out_->ok(); }

// Splits one line; a, "b ""c""" ,d gives a, then b "c", then d. Blanks around a quoted field are
// dropped, those of an unquoted one kept. On false, `fields` holds what was read so far.
bool split(std::string_view line, std::vector<std::string>& fields, std::vector<bool>* quoted) {
  constexpr auto npos = std::string_view::npos;
  fields.clear();
  if (quoted) quoted->clear();
  std::size_t i = 0;
  for (;;) {
    std::string& f = fields.emplace_back();
    const std::size_t b = line.find_first_not_of(" \t", i);
    const bool opens = b != npos && line[b] == '"';
    if (quoted) quoted->push_back(opens);
    if (!opens) {
      const std::size_t comma = line.find(',', i);
      if (comma == npos) {
        // Also reached after a trailing comma, where i equals the line's size: "a," gives two
        // fields, the second empty.
        f.assign(line.substr(i));
        return true;
      }
      f.assign(line.substr(i, comma - i));
      i = comma + 1;
      continue;
    }
    for (std::size_t k = b + 1;;) {
      const std::size_t q = line.find('"', k);
      // A quoted field must close on the same line.
      if (q == npos) return false;
      f.append(line.substr(k, q - k));
      if (q + 1 < line.size() && line[q + 1] == '"') {
        f += '"';
        k = q + 2;
        continue;
      }
      i = q + 1;
      break;
    }
    i = line.find_first_not_of(" \t", i);
    if (i == npos) return true;
    // After the closing quote only blanks may come before the next comma.
    if (line[i] != ',') return false;
    ++i;
  }
}

bool IsPlainTableHead(std::string_view firstLine) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would stand before an opening quote, and split would take the first
  // field as unquoted.
  if (firstLine.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    firstLine.remove_prefix(kByteOrderMark.size());
  while (!firstLine.empty() && (firstLine.back() == '\r' || firstLine.back() == '\n'))
    firstLine.remove_suffix(1);
  std::vector<std::string> fields;
  if (!split(firstLine, fields) || fields.size() < 2) return false;
  // A digit in the first field marks the line as data: "plot,sp1" is a head, "plot1,3" is not.
  return fields[0].find_first_of("0123456789") == std::string::npos;
}

}  // namespace fw::csv
