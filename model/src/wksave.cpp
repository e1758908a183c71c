// Merging a matrix window's edits into a new worksheet, written beside the target
// and renamed over it once complete.
#include "fenwix/model/wksave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

#include "fenwix/model/celltext.h"
#include "fenwix/model/wklayout.h"

namespace fw::model {
namespace fs = std::filesystem;

bool WriteGridCell(WkOut& out, int col, int row, std::string_view text, bool* notNumber) {
  if (notNumber) *notNumber = false;
  text = TrimText(text);
  if (IsLabelCell(col, row)) return out.WriteWkLabel(row, col, text);
  const TypedCell t = TypeNumberText(text);
  if (t.type == CellType::Integer) return out.WriteWkInteger(row, col, t.integer);
  if (t.type == CellType::Number) return out.WriteWkNumber(row, col, t.number);
  if (notNumber) *notNumber = true;
  return false;
}

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A temporary file in the target's folder, removed unless it was renamed.
class TempTarget {
 public:
  explicit TempTarget(const fs::path& target) : target_(target) {}
  ~TempTarget() {
    if (file_) std::fclose(file_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  bool create() {
    std::string tmpl = (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    path_ = tmpl;
    // The new file gets the old one's permissions, or the usual ones for a new file.
    struct stat st {};
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0) {
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) ::close(fd);
    return file_ != nullptr;
  }
  std::FILE* file() const { return file_; }
  bool commit() {
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || std::rename(path_.c_str(), target_.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  fs::path target_, path_;
  std::FILE* file_ = nullptr;
};

bool copyHead(const WkSheet& source, WkOut& out) {
  File in(std::fopen(source.WkFileName.c_str(), "rb"), &std::fclose);
  if (!in) return false;
  std::string chunk(static_cast<std::size_t>(out.WkOutSize), '\0');
  std::uint64_t left = source.HeadBytes;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    if (std::fread(chunk.data(), 1, want, in.get()) != want) return false;
    if (!out.FlushAll() || std::fwrite(chunk.data(), 1, want, out.WkOutFile) != want) return false;
    left -= want;
  }
  return true;
}

}  // namespace

SaveResult SaveEdit(const fs::path& targetPath, const WkSheet* source, const GridText& grid) {
  SaveResult res;
  // A link is written through: the file it names is replaced, the link stays.
  std::error_code ec;
  fs::path target = targetPath;
  if (fs::is_symlink(targetPath, ec)) {
    target = fs::weakly_canonical(targetPath, ec);
    if (ec) target = targetPath;
  }
  auto fail = [&](SaveStatus s) {
    res.status = s;
    return res;
  };
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
    return fail(SaveStatus::CannotCreate);
  TempTarget temp(target);
  if (!temp.create()) return fail(SaveStatus::CannotCreate);
  WkOut out(temp.file());

  if (!source) {
    if (!out.WriteWkBof()) return fail(SaveStatus::WriteFailed);
  } else if (!copyHead(*source, out)) {
    return fail(SaveStatus::SourceFailed);
  }

  std::unique_ptr<WkRowCursor> cursor;
  if (source) {
    cursor = std::make_unique<WkRowCursor>(*source);
    if (!cursor->opened()) return fail(SaveStatus::SourceFailed);
  }
  std::map<int, const std::string*> fileCells;
  for (int row = 0; row < grid.RowCount(); ++row) {
    fileCells.clear();
    if (cursor)
      for (const auto& r : cursor->Row(row)) fileCells.emplace(r.col, &r.bytes);  // the first one counts
    for (int col = 0; col < grid.ColCount(); ++col) {
      const std::string text = grid.Text(col, row);
      if (!TrimText(text).empty()) {
        bool notNumber = false;
        if (WriteGridCell(out, col, row, text, &notNumber)) continue;
        if (!notNumber) return fail(SaveStatus::WriteFailed);
        res.col = col;
        res.row = row;
        res.message = BadEntryMessage(BadCell{row, col, BadKind::ExpectingNumber});
        return fail(SaveStatus::NotANumber);
      }
      const auto it = fileCells.find(col);
      if (it != fileCells.end() && !out.WriteWkRecord(*it->second))
        return fail(SaveStatus::WriteFailed);
    }
  }
  if (!out.WriteWkEof() || !out.FlushAll()) return fail(SaveStatus::WriteFailed);
  if (!temp.commit()) return fail(SaveStatus::WriteFailed);
  return res;
}

}  // namespace fw::model
