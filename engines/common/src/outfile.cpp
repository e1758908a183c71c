// Output files that could not be opened (see outfile.h).
#include "fenwix/engine/outfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace fw::eng {
namespace {

// The permission bits, not access(): a run as root would otherwise never see them.
bool readOnly(const std::filesystem::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string openingFailure(platform::WriteFailure why, const std::filesystem::path& file) {
  const int cause = errno;
  std::error_code ec;
  if (!why) {
    // A file opened in place says no more than errno: refused writing is the file's own
    // when it is read-only, else its folder's (the file is to be made there).
    const bool refused = cause == EACCES || cause == EPERM || cause == EROFS;
    why.step = refused && !readOnly(file) ? platform::WriteFailure::Step::Create
                                          : platform::WriteFailure::Step::Write;
    why.code = std::error_code(cause != 0 ? cause : EIO, std::generic_category());
  }
  why.file = std::filesystem::absolute(file, ec);
  return why.message();
}

void failOpening(RunContext& ctx, const TextOut& out, const std::filesystem::path& file, int code,
                 int context) {
  std::string why = openingFailure(out.failure(), file);
  ctx.fail(code, context);
  ctx.err.detail = std::move(why);
}

}  // namespace fw::eng
