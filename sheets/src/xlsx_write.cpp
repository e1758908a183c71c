// The .xlsx writer on libxlsxwriter. The library formats numbers with the C library's
// printf, which follows LC_NUMERIC; the workbook is therefore written under the "C"
// numeric locale on this thread, so that a comma-decimal user locale never reaches it.
#include <locale.h>
#include <xlsxwriter.h>

#include <cstdlib>

#include "fenwix/platform/files.h"
#include "fenwix/platform/scratch.h"
#include "fenwix/sheets/workbook.h"

namespace fw::sheets {
namespace {

class CNumericLocale {
 public:
  CNumericLocale() {
    c_ = newlocale(LC_NUMERIC_MASK, "C", duplocale(uselocale(nullptr)));
    if (c_) old_ = uselocale(c_);
  }
  ~CNumericLocale() {
    if (!c_) return;
    uselocale(old_);
    freelocale(c_);
  }
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

 private:
  locale_t c_ = nullptr;
  locale_t old_ = nullptr;
};

// A sheet name holds at most 31 characters and none of []:*?/\ and does not start or end
// with an apostrophe.
std::string CleanSheetName(const std::string& name) {
  std::string out;
  int chars = 0;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t len = 1;
    const auto lead = static_cast<unsigned char>(name[i]);
    if (lead >= 0xF0)
      len = 4;
    else if (lead >= 0xE0)
      len = 3;
    else if (lead >= 0xC0)
      len = 2;
    if (i + len > name.size() || chars == 31) break;
    std::string ch = name.substr(i, len);
    if (len == 1 && std::string_view("[]:*?/\\").find(ch[0]) != std::string_view::npos) ch = "_";
    out += ch;
    ++chars;
    i += len;
  }
  while (!out.empty() && out.front() == '\'') out.erase(out.begin());
  while (!out.empty() && out.back() == '\'') out.pop_back();
  return out.empty() ? "Sheet1" : out;
}

}  // namespace

bool WriteXlsx(const std::filesystem::path& file, const std::string& sheetName, const Sheet& sheet,
               std::string& error) {
  // The library writes the workbook to a private scratch file of the temporary folder,
  // never into the user's folder (where a killed program would leave it); the bytes then
  // replace the target whole.
  std::filesystem::path scratch;
  std::FILE* made = platform::OpenPrivateTemporary("fenwix-xlsx-", ".xlsx", scratch);
  if (!made) {
    error = "Could not write " + file.string() + ": no temporary file can be made";
    return false;
  }
  std::fclose(made);
  const std::string temp = scratch.string();
  struct Remove {
    const std::string& path;
    ~Remove() { platform::RemoveFile(path); }
  } removeTemp{temp};

  {
    CNumericLocale cLocale;
    lxw_workbook* book = workbook_new(temp.c_str());
    lxw_worksheet* ws =
        book ? workbook_add_worksheet(book, CleanSheetName(sheetName).c_str()) : nullptr;
    if (!ws) {
      if (book) workbook_close(book);
      error = "Could not write " + file.string() + ": the workbook cannot be made";
      return false;
    }
    for (const SheetCell& c : sheet.cells) {
      const lxw_error e =
          c.number ? worksheet_write_number(ws, static_cast<lxw_row_t>(c.row),
                                            static_cast<lxw_col_t>(c.col), c.value, nullptr)
                   : worksheet_write_string(ws, static_cast<lxw_row_t>(c.row),
                                            static_cast<lxw_col_t>(c.col), c.text.c_str(), nullptr);
      if (e != LXW_NO_ERROR) {
        workbook_close(book);
        error = "Could not write " + file.string() + ": cell " + CellName(c.row, c.col) + ": " +
                lxw_strerror(e);
        return false;
      }
    }
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
      error = "Could not write " + file.string() + ": " + lxw_strerror(e);
      return false;
    }
  }

  const auto bytes = platform::ReadWholeFile(temp);
  if (!bytes) {
    error = "Could not write " + file.string();
    return false;
  }
  if (const platform::WriteFailure why = platform::ReplaceFileContents(file, *bytes)) {
    error = why.message();
    return false;
  }
  return true;
}

}  // namespace fw::sheets
