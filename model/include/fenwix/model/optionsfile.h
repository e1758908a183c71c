// The program's side of the options file FENWIX5.TMP: the writer that carries the
// settings record to the engines (and opens every project file), and the reader that
// restores it at start-up and from projects. Both work by position from the shared
// layout (fenwix/options/layout.h). Reals are kept as typed with the locale's decimal
// separator and written with "." and always a point.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "fenwix/model/paths.h"
#include "fenwix/model/settings.h"

namespace fw::model {

// One real value line (without its line end): the locale separator becomes ".", and a
// number without a point gets one ("5" -> "5.", "1E-5" -> "1.E-5"); empty stays empty.
std::string WriteRealOption(std::string_view text, char decimal = LocaleDecimalSeparator());

// The whole options block: version line, 227 records, Ctrl-Z and CR LF. Fails (returns
// false, `out` untouched) only when a value holds a line break, which would shift
// every later record.
bool FormatOptionsFile(const AnalysisOptions& options, std::string& out,
                       char decimal = LocaleDecimalSeparator());

// A record whose value holds a carriage return or a line feed: its key and the value.
struct LineBreak {
  std::string_view key;
  std::string value;
};
// The first such record in the file's order; none when every value fits its line.
std::optional<LineBreak> RecordWithLineBreak(const AnalysisOptions& options);

// Why WriteOptionsFile failed with `ec`, in words a user can act on: a value with a line
// break names its record, or says that the path of the working folder `folder` (or of the
// program folder) holds it; any other failure is the system's own words.
std::string OptionsFileError(const AnalysisOptions& options, std::error_code ec,
                             const std::filesystem::path& folder);

// Writes the options file whole, as a replacement (platform/files.h), so an engine never
// meets a partial file. The error tells why it failed (ENOSPC: the disk is full); the old
// file then stays as it was.
std::error_code WriteOptionsFile(const AnalysisOptions& options, const std::filesystem::path& file,
                                 char decimal = LocaleDecimalSeparator());

// Reads an options block by position into `options`. Values the program sets itself
// (TransOption, ImportExportOption, DCARA, ModifyOption, ClusterTwoWay,
// TwoWayMainFileAge, ExecutablePath) are passed over; a "LevelCheck" value outside
// 1..40000 stops the read there; an older, shorter file stops quietly and the missing
// variables keep their values. Returns the number of bytes consumed (where a project's
// INI sections begin).
std::size_t ReadOptionsText(AnalysisOptions& options, std::string_view text,
                            char decimal = LocaleDecimalSeparator());

// The file form of ReadOptionsText; false (nothing changed) when it cannot be opened.
bool ReadOptionsFile(AnalysisOptions& options, const std::filesystem::path& file,
                     char decimal = LocaleDecimalSeparator());

}  // namespace fw::model
