// The host of the graph windows as their tests script it (files, preferences, message
// boxes and dialogs, the graph kit) and the matrix windows as the kit reads them, on the
// offscreen platform: shared by the tests of the 2-D, result and 3-D windows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <charconv>
#include <filesystem>
#include <functional>

#include "fenwix/graph/graph_hosts.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/output_dialogs.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/graph/scatter_draw.h"
#include "fenwix/model/wksheet.h"
#include "fw_sheets.h"
#include "fw_test.h"

namespace fw::graph {
namespace {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "graph2d_window_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's own statics may already be gone.
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

using fwtest::pointLine;

inline std::string header(const std::string& title, int count) {
  std::string t = title;
  t.resize(80, ' ');
  std::string c = std::to_string(count);
  return t + "\r\n" + std::string(6 - c.size(), ' ') + c + " points\r\n";
}

// A second matrix whose rows are the named points: "pH" (quantitative, 5.5, 6.5, ...) and
// "soil" (categorical, 1 and 2 in turn), as a worksheet's bytes.
inline std::string PointsSecondSheet(const std::vector<std::string>& names) {
  std::string sheet;
  wk1::appendBof(sheet, wk1::kVersionWks);
  wk1::appendInteger(sheet, 0, 0, static_cast<std::int16_t>(names.size()));
  wk1::appendLabel(sheet, 1, 0, "plots");
  wk1::appendInteger(sheet, 0, 1, 2);
  wk1::appendLabel(sheet, 1, 1, "env");
  wk1::appendLabel(sheet, 1, 2, "Q");
  wk1::appendLabel(sheet, 2, 2, "C");
  wk1::appendLabel(sheet, 1, 3, "pH");
  wk1::appendLabel(sheet, 2, 3, "soil");
  for (std::size_t p = 0; p < names.size(); ++p) {
    const int row = static_cast<int>(p) + 4;
    wk1::appendLabel(sheet, 0, row, names[p]);
    wk1::appendNumber(sheet, 1, row, 5.5 + static_cast<double>(p));
    wk1::appendInteger(sheet, 2, row, static_cast<std::int16_t>(p % 2 + 1));
  }
  wk1::appendEof(sheet);
  return sheet;
}

// Entity names with accents, as a worksheet holds them (Windows-1252): "Flächen", "Espèces".
inline const text::SheetText kAccentedRows =
    "Fl\xE4"
    "chen";
inline const text::SheetText kAccentedCols =
    "Esp\xE8"
    "ces";

// The colour of a pixel of a rendered window.
inline Color pixel(const QImage& img, int x, int y) {
  const QRgb v = img.pixel(x, y);
  return {std::uint8_t(qRed(v)), std::uint8_t(qGreen(v)), std::uint8_t(qBlue(v))};
}

class FakeHost final : public GraphWindowHost {
 public:
  // The graph kit the windows share; bound to the test's matrices when it has some.
  GraphKit kit;
  GraphKit& Kit() override { return kit; }
  GraphKit& BindMatrices(MatrixSource* matrices) {
    kit.SetMatrixSource(matrices);
    return kit;
  }
  // The graph files, the matrices' records and the settings.
  std::string rowFile;
  std::optional<std::string> colFile;
  bool rowOpen = true;  // the Row window shows rowFile
  bool second = false;
  int mainRows = 4, secondRows = 7;
  std::optional<text::SheetTexts> mainRowNames;
  std::string mainFile, secondFile;
  std::optional<text::SheetTexts> secondRowNames;               // the second matrix's row names
  text::SheetText rowEntity = "Stands", colEntity = "Species";  // of the main matrix
  model::GraphOptionsSection section;
  model::TEnvelopeCurvesOptions envelope;
  GraphOutputSettings output;
  std::string description = "Dune transects";
  GraphFileNames GraphFiles() const override { return {rowFile, colFile, rowOpen}; }
  MatrixFacts Matrix(int which) const override {
    if (which == 0) return {true, "Main", mainFile, mainRows, rowEntity, colEntity, mainRowNames};
    return {second, "Second", secondFile, secondRows, {}, {}, secondRowNames};
  }
  model::GraphOptionsSection& GraphOptions() override { return section; }
  model::TEnvelopeCurvesOptions& EnvelopeCurvesOptions() override { return envelope; }
  GraphOutputSettings OutputSettings() const override { return output; }
  void SetOutputSettings(const GraphOutputSettings& o) override { output = o; }
  fw::text::SheetText RunDescription() const override {
    return fw::text::SheetText::fromBytes(description);
  }

  // Error boxes; questions answered in order (No when none is left), the reserved-name
  // warnings always answered Yes (choose another file).
  std::vector<std::string> errors;
  std::vector<bool> yesNo;
  std::vector<std::string> questions, reservedAsked;
  void ShowError(const std::string& message) override { errors.push_back(message); }
  bool Ask(Question kind, const std::string& message) override {
    if (kind == Question::ReservedName) {
      reservedAsked.push_back(message);
      return true;
    }
    questions.push_back(message);
    if (yesNo.empty()) return false;
    const bool a = yesNo.front();
    yesNo.erase(yesNo.begin());
    return a;
  }
  // Scripted file dialogs: each call takes the next answer (none = cancelled). As the
  // program's dialog does, a save dialog puts a chosen file to the request's check first,
  // then asks whether an existing file is replaced (recorded in `replaceAsked`, answered
  // from `replace`, else Yes); a file refused or not replaced takes the next answer, the
  // dialog staying for another choice (recorded in `requests` as the dialog again).
  std::vector<std::optional<std::string>> answers;
  std::vector<OptionFileRequest> requests;
  std::vector<std::string> remembered;
  std::vector<std::string> replaceAsked;
  std::vector<bool> replace;
  std::optional<std::string> ChooseFile(const OptionFileRequest& r) override {
    requests.push_back(r);
    for (;;) {
      if (answers.empty()) return std::nullopt;
      auto a = answers.front();
      answers.erase(answers.begin());
      if (!a || !r.Save) return a;
      if (r.Check) {
        const SaveNameAnswer checked = r.Check(*a);
        if (checked == SaveNameAnswer::ChooseAgain) {
          requests.push_back(r);
          continue;
        }
        if (checked == SaveNameAnswer::Cancel) return std::nullopt;
      }
      if (std::filesystem::exists(*a)) {
        replaceAsked.push_back(*a);
        bool yes = true;
        if (!replace.empty()) {
          yes = replace.front();
          replace.erase(replace.begin());
        }
        if (!yes) {
          requests.push_back(r);
          continue;
        }
      }
      return a;
    }
  }
  // The file type chosen in each typed save dialog (none left: the one offered).
  std::vector<int> chosenTypes;
  std::optional<TypedFileChoice> ChooseTypedFile(const OptionFileRequest& r) override {
    int type = r.FilterIndex;
    if (!chosenTypes.empty()) {
      type = chosenTypes.front();
      chosenTypes.erase(chosenTypes.begin());
    }
    const std::optional<std::string> file = ChooseFile(r);
    if (!file) return std::nullopt;
    return TypedFileChoice{*file, type};
  }
  void SetDefaultPath(const std::string& file) override { remembered.push_back(file); }
  // The files the program holds besides the matrices and graph files above.
  std::vector<std::string> held;
  model::SaveNameGuard SaveGuard() const override {
    model::HeldFiles h;
    h.windows = {Matrix(0).FileName, second ? secondFile : std::string(),
                 rowOpen ? rowFile : std::string(), colFile.value_or("")};
    h.read = held;
    h.workingFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return model::SaveNameGuard(h);
  }
  std::function<int(QDialog&)> dialogScript;  // sets the controls and returns the modal result
  int RunDialog(QDialog& d) override { return dialogScript ? dialogScript(d) : QDialog::Rejected; }
  std::vector<int> helpAsked;  // the help contexts asked for
  void ShowHelp(int context) override { helpAsked.push_back(context); }
  std::vector<bool> fontsAsked;  // per font dialog: scalable fonts only
  std::optional<model::TGraphFont> ChooseFont(const model::TGraphFont&, bool scalable) override {
    fontsAsked.push_back(scalable);
    return std::nullopt;
  }
  // A print dialog that prints to a PDF file when one is named.
  bool printer = false;
  std::filesystem::path pdf;
  std::vector<std::pair<bool, int>> printDialogs;  // selection offered, help context
  bool PrinterPresent() const override { return printer; }
  PrintRange PrintDialog(QPrinter& p, bool offerSelection, int helpContext) override {
    printDialogs.emplace_back(offerSelection, helpContext);
    if (pdf.empty()) return PrintRange::Cancelled;
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setFullPage(true);  // the printable area is the whole page, as rasterized
    p.setOutputFileName(QString::fromStdString(pdf.string()));
    return PrintRange::All;
  }
  int printSetups = 0;
  void PrintSetup() override { ++printSetups; }
  QFont TextFont() const override { return QFont(QStringLiteral("DejaVu Sans Mono"), 10); }
  void WorkingMsg(bool) override {}

  // The statistics reports: RESULT.TXT in `folder`, the Result window opened; how often
  // the second matrix's window was told that its file changed.
  std::string folder;
  // An open second matrix of the points S1..S4 (PointsSecondSheet) written as `dir`/env.wk1,
  // the working folder `dir`; the file's bytes.
  std::string SecondOnDisk(const std::filesystem::path& dir) {
    second = true;
    secondRows = 4;
    secondFile = (dir / "env.wk1").string();
    folder = dir.string() + "/";
    const std::string bytes = PointsSecondSheet({"S1", "S2", "S3", "S4"});
    fwtest::writeFile(secondFile, bytes);
    return bytes;
  }
  int resultsOpened = 0;
  int settleAsked = 0;
  bool settled = true;  // the answer to the settling of the second matrix's edits
  bool SecondMatrixSettled() override {
    ++settleAsked;
    return settled;
  }
  int secondRewritten = 0;
  std::string WorkingFolder() const override { return folder; }
  // The answers before each report, in order; none left: on, nothing unsaved.
  std::vector<ResultStart> resultStarts;
  int resultsBegun = 0;  // the description and save questions before a report
  ResultStart BeginResult(const std::string&) override {
    ++resultsBegun;
    if (resultStarts.empty()) return ResultStart::Kept;
    const ResultStart a = resultStarts.front();
    resultStarts.erase(resultStarts.begin());
    return a;
  }
  void ResultWritten() override { ++resultsOpened; }
  std::function<void()> onSecondRewritten;  // what the program's matrix window does then
  void SecondMatrixRewritten() override {
    ++secondRewritten;
    if (onSecondRewritten) onSecondRewritten();
  }
};

// The matrix windows as the graph kit reads them: a header and the data rows per matrix.
class FakeMatrices final : public MatrixSource {
 public:
  std::array<std::optional<MatrixHeader>, 2> headers;
  std::array<std::vector<MatrixRow>, 2> data;
  std::optional<MatrixHeader> OpenMatrix(MatrixWhich w) const override {
    return headers[std::size_t(w)];
  }
  bool ReadMatrix(MatrixWhich w, MatrixContents& contents, std::string&) override {
    contents.Rows = data[std::size_t(w)];
    return true;
  }
  // The matrix as its worksheet file holds it, as the program's matrix window reads it.
  void setFromFile(MatrixWhich w, const std::string& file) {
    model::WkSheet sheet(file);
    sheet.SetupIndex(true);
    model::MatrixData d;
    sheet.ReadMatrix(d);
    std::vector<MatrixRow> rows;
    for (const auto& r : d.rows) rows.emplace_back(r.size() > 1 ? r.begin() + 1 : r.end(), r.end());
    set(w, sheet.Params.ColNames, sheet.Params.ColTypes, rows);
  }
  void set(MatrixWhich w, std::vector<std::string> names, std::string types,
           std::vector<MatrixRow> rows) {
    MatrixHeader h;
    h.NumRows = static_cast<int>(rows.size());
    h.NumCols = static_cast<int>(names.size());
    h.ColNames = text::sheetTexts(names);
    h.ColTypes = std::move(types);
    h.Stamp.Scan = ++sets_;  // a matrix set anew is another reading, as a window's new scan
    headers[std::size_t(w)] = h;
    data[std::size_t(w)] = std::move(rows);
  }

 private:
  std::uint64_t sets_ = 0;
};

}  // namespace
}  // namespace fw::graph
