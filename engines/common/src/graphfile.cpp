// The graph score file writer and reader, on the engines' fixed-column output kit
// and field readers, so that scores round and overflow exactly as in every other
// fixed-column file of the system.
#include "fenwix/engine/graphfile.h"

#include <algorithm>
#include <stdexcept>

#include "fenwix/engine/errmsg.h"
#include "fenwix/formats/fields.h"
#include "fenwix/formats/format.h"

namespace fw::eng {

namespace {

constexpr int kErrOpenTemp = -6;  // "Error writing temporary file."
constexpr int kErrWriteGraph = 13;

std::string_view kindWord(GraphKind kind) { return kind == GraphKind::Lines ? "lines " : "points"; }

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::string graphFileText(std::string_view title, int axes, int items,
                          std::span<const float> scores, std::span<const std::string> names,
                          GraphKind kind) {
  const int k = std::clamp(axes, 0, kGraphMaxAxes);
  const int n = std::max(items, 0);
  if (names.size() < static_cast<std::size_t>(n) ||
      scores.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(k))
    throw std::invalid_argument("graphFileText: fewer names or scores than items");
  std::string out;
  const Format header("(A80/I6,1X,A6)");
  const FmtArg head[] = {title, n, kindWord(kind)};
  header.write(out, head);
  const Format item("(A8,6F12.5)");
  float row[kGraphMaxAxes] = {};
  for (int i = 0; i < n; ++i) {
    for (int a = 0; a < k; ++a) row[a] = scores[static_cast<std::size_t>(a) * n + i];
    const FmtArg args[] = {names[i], std::span<const float>(row, static_cast<std::size_t>(k))};
    item.write(out, args);
  }
  return out;
}

EngineError writeGraphFile(const std::filesystem::path& file, std::string_view title, int axes,
                           int items, std::span<const float> scores,
                           std::span<const std::string> names, GraphKind kind) {
  EngineError err;
  const std::string text = graphFileText(title, axes, items, scores, names, kind);
  TextOut out;
  if (!out.open(file)) {
    // The context line says which kind of file could not be written.
    err.set(kErrOpenTemp, CTX_WRGRAPH);
    ERRMSG(err);
    err.reported = true;
    return err;
  }
  out.raw(text);
  if (!out.close()) {
    ERRMSG(0, CTX_WRGRAPH, 0, "");
    err.set(kErrWriteGraph, CTX_WRGRAPH);
    err.reported = true;
  }
  return err;
}

GraphReadResult readGraphFile(const std::filesystem::path& file, int axes, int capacity,
                              GraphFileContent& out) {
  GraphReadResult result;
  out = GraphFileContent{};
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    result.status = GraphReadStatus::Missing;
    return result;
  }
  LineReader in;
  if (!in.open(file)) {
    result.status = GraphReadStatus::CannotOpen;
    return result;
  }
  const auto bad = [&](int line) {
    result.status = GraphReadStatus::BadLine;
    result.line = line;
    return result;
  };
  std::string line;
  if (!in.next(line)) return bad(1);
  out.title = std::string(fieldAt(line, 0, kGraphTitleWidth));
  out.title.resize(kGraphTitleWidth, ' ');
  if (!in.next(line)) return bad(2);
  if (!parseIntField(fieldAt(line, 0, 6), out.count)) return bad(2);
  out.kind = trimmed(fieldAt(line, 7, 6)) == "lines" ? GraphKind::Lines : GraphKind::Points;

  const int k = std::clamp(axes, 0, kGraphMaxAxes);
  const int stored = std::clamp(out.count, 0, std::max(capacity, 0));
  out.axes = k;
  out.names.resize(static_cast<std::size_t>(stored));
  out.scores.assign(static_cast<std::size_t>(stored) * k, 0.0f);
  for (int i = 0; i < stored; ++i) {
    if (!in.next(line)) return bad(3 + i);
    if (i == 0) {
      for (int a = 1; a <= kGraphMaxAxes; ++a)
        if (line.size() >=
            static_cast<std::size_t>(kGraphNameWidth + 1 + kGraphFieldWidth * (a - 1)))
          out.axesPresent = a;
    }
    FieldCursor f(line);
    f.text(kGraphNameWidth, out.names[i]);
    for (int a = 0; a < k; ++a) {
      float v = 0.0f;
      if (!f.real(kGraphFieldWidth, kGraphDecimals, v)) return bad(3 + i);
      out.scores[static_cast<std::size_t>(a) * stored + i] = v;
    }
  }
  return result;
}

}  // namespace fw::eng
