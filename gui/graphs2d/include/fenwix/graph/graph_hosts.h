// What the graph windows and the result windows need of the program around them: the
// host interfaces (message boxes, file dialogs, help, fonts, printing, the output
// settings, the records of the graph files and the matrices), and the plain records
// they pass. The main window implements them; tests implement them with fakes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/model/graph_options.h"
#include "fenwix/model/save_guard.h"
#include "fenwix/model/window_sections.h"

class QDialog;
class QFont;
class QPrinter;

namespace fw::graph {

// The help pages the graph windows' Help menus open: the contents, and how to use help.
inline constexpr int kContentsHelpContext = 1;
inline constexpr int kHowToUseHelpContext = 11003;

// What a save dialog's check makes of a chosen file: taken, the dialog again, or given up
// (the check has said why).
enum class SaveNameAnswer { Use, ChooseAgain, Cancel };

// An open or save dialog of the main window for a graph option file.
struct OptionFileRequest {
  bool Save = false;       // a save dialog, else an open dialog
  std::string Title;       // empty: the dialog's own
  std::string Filter;      // "Description (*.ext)|*.ext"
  std::string DefaultExt;  // without the dot
  std::string FileName;    // proposed name
  std::string Folder;      // starting folder; empty: the default folder
  int HelpContext = 0;
  int FilterIndex = 0;  // the file type offered first (zero-based pair of Filter)
  // A save dialog's check of the chosen file, asked inside the dialog before its own
  // question about replacing an existing file. Empty: every file is taken.
  std::function<SaveNameAnswer(const std::string&)> Check;
};

// A file chosen in a typed save dialog and the file type chosen with it.
struct TypedFileChoice {
  std::string File;
  int FilterIndex = 0;
};

// The output settings of the graph windows (percentages).
struct GraphOutputSettings {
  int ResolutionScale = 100;  // saved and copied bitmaps and saved metafiles, of the screen size
  int PrintScale = 60;        // of the page
  int TopMarginScale = 50;    // of the free vertical space, above the graph
  int LeftMarginScale = 50;   // of the free horizontal space, left of the graph
};

enum class PrintRange { Cancelled, All, Selection };

// The graph score files: the Graph Row window's, and the Graph Col window's while it is open.
// `Row` is what the program recorded for the Row window; once that window is closed it no
// longer names its file, and RowOpen is false.
struct GraphFileNames {
  std::string Row;
  std::optional<std::string> Col;
  bool RowOpen = true;
};

// What the graph windows read of the record of matrix 0 (main) or 1 (second).
struct MatrixFacts {
  bool Open = false;  // its window is open
  std::string Name;   // "Main", "Second"
  std::string FileName;
  int Rows = 0;
  text::SheetText RowEntity;                 // what its rows are ("Stands")
  text::SheetText ColEntity;                 // what its columns are ("Species")
  std::optional<text::SheetTexts> RowNames;  // none while its window is closed
};

// The questions with Yes and No: an error box, an information box, a warning box, and a
// reserved file name's warning, whose Yes chooses another file and whose Cancel gives up.
enum class Question { ErrorYesNo, InformationYesNo, ReservedName, WarningYesNo };

// How the questions before a statistics report ended: the run description cancelled, the
// save question over an unsaved result cancelled, or the report goes on with the earlier
// result kept (saved, appended, or nothing unsaved) or discarded.
enum class ResultStart { Cancelled, SaveCancelled, Kept, Discarded };

// What every result window needs of the program around it (message boxes, file dialogs,
// dialogs, help, fonts, printing, the output settings, the busy cursor); the host
// answers all of it.
class ResultWindowHost {
 public:
  virtual ~ResultWindowHost() = default;

  virtual void ShowError(const std::string& message) = 0;           // an error box with OK
  virtual bool Ask(Question kind, const std::string& message) = 0;  // true for Yes
  // The open or save dialog, starting in the default folder; none when cancelled.
  virtual std::optional<std::string> ChooseFile(const OptionFileRequest& r) = 0;
  // A save dialog whose file type matters ("Files of type"): the file and the type chosen.
  virtual std::optional<TypedFileChoice> ChooseTypedFile(const OptionFileRequest& r) = 0;
  virtual void SetDefaultPath(const std::string& file) = 0;  // remember the file's folder
  // The program's save-name guard over every file it holds: each name a window saves to
  // passes it (save_names.h).
  virtual model::SaveNameGuard SaveGuard() const = 0;
  virtual int RunDialog(QDialog& dialog) = 0;  // modally; its modal result
  virtual void ShowHelp(int helpContext) = 0;
  // The font dialog (TrueType fonts only when asked); none when cancelled.
  virtual std::optional<model::TGraphFont> ChooseFont(const model::TGraphFont& font,
                                                      bool trueTypeOnly) = 0;
  // Whether Print, Print Setup and Page Setup are offered: while there is anything to print
  // on, a printer queue or the PDF file printer.
  virtual bool PrinterPresent() const = 0;
  // The print dialog for `printer` ("Selection" offered or not); which range was chosen.
  virtual PrintRange PrintDialog(QPrinter& printer, bool offerSelection, int helpContext) = 0;
  // The program's printer setup, which every later print starts from.
  virtual void PrintSetup() = 0;
  // The font in which texts are shown on the screen, and printed as plain text.
  virtual QFont TextFont() const = 0;
  virtual GraphOutputSettings OutputSettings() const = 0;
  virtual void SetOutputSettings(const GraphOutputSettings& settings) = 0;
  // The analyses' run description, in the worksheets' set as the options file holds it.
  virtual text::SheetText RunDescription() const = 0;
  virtual void WorkingMsg(bool on) = 0;
};

// What the graph windows need besides: the graph kit they share, the program's records
// of the graph files and the matrices, the graph settings, the statistics reports and the
// second matrix.
class GraphWindowHost : public ResultWindowHost {
 public:
  virtual GraphKit& Kit() = 0;  // one for the program's set of graph windows
  virtual GraphFileNames GraphFiles() const = 0;
  virtual MatrixFacts Matrix(int which) const = 0;
  virtual model::GraphOptionsSection& GraphOptions() = 0;  // section "Graph Options"
  // The last choices of "Save Envelope Curves", kept with the graph settings.
  virtual model::TEnvelopeCurvesOptions& EnvelopeCurvesOptions() = 0;

  // The working folder (ending in "/") holds RESULT.TXT. Before a report: the run
  // description asked under `title`, then the save question over an unsaved result. After it:
  // RESULT.TXT shown in the Result window, with the end-of-analysis beep when the preferences ask
  // for it.
  virtual std::string WorkingFolder() const = 0;
  virtual ResultStart BeginResult(const std::string& title) = 0;
  virtual void ResultWritten() = 0;
  virtual void SecondMatrixRewritten() = 0;  // its file was rewritten: its window reads it again
  // Unsaved edits of the second matrix settled (saved or dropped by the user) before its
  // file is rewritten; false when the user cancels.
  virtual bool SecondMatrixSettled() = 0;
};

}  // namespace fw::graph
