// A run that cannot write where its options say is refused as soon as the command knows the
// files it writes, before any further question: no setup, title or format dialog is answered
// for a run that will not start. One case for each command whose engine writes a file that
// its options name, and the cases cover every such engine of the list of path records.
#include <gtest/gtest.h>

#include <set>

#include "fenwix/commands/file_commands.h"
#include "fenwix/commands/group_commands.h"
#include "fenwix/commands/ordination_commands.h"
#include "fenwix/commands/summary_commands.h"
#include "fenwix/dialogs/format_forms.h"
#include "fenwix/options/path_records.h"
#include "fw_test.h"
#include "scripted_host.h"

namespace fw::commands {
namespace {

namespace fs = std::filesystem;
using gui::ChildKind;

struct Case {
  const char* name;
  const char* engine;  // the engine whose written path record refuses the run
  std::function<void(ScriptedHost&, const fs::path&)> arrange;
  std::function<void(ScriptedHost&)> command;
  std::vector<QString> asked;  // the dialogs before the refusal: those that name its files
  std::string says;            // in the refusal
};

// The main matrix opened from the working folder's DECO.FIL, which the export before a second
// stage writes.
void MainIsDecoFil(ScriptedHost& host, const fs::path& dir) {
  fwtest::writeFile(dir / "DECO.FIL", "a matrix of the user's");
  host.open[ChildKind::Main] = true;
  host.children[ChildKind::Main].FileName = (dir / "DECO.FIL").string();
}

void MainIs(ScriptedHost& host, const fs::path& file) {
  fwtest::writeFile(file, "a matrix of the user's");
  host.open[ChildKind::Main] = true;
  host.children[ChildKind::Main].FileName = file.string();
  host.children[ChildKind::Main].NumCols = 5;
}

std::vector<Case> Cases() {
  return {
      {"DCA", "PORTER", MainIsDecoFil, [](ScriptedHost& h) { DCAClick(h); }, {}, "DECO.FIL"},
      {"RA", "PORTER", MainIsDecoFil, [](ScriptedHost& h) { RAClick(h); }, {}, "DECO.FIL"},
      {"TWINSPAN",
       "PORTER",
       MainIsDecoFil,
       [](ScriptedHost& h) { TWINSPANClick(h); },
       {},
       "DECO.FIL"},
      // The compact export's file chosen again as its species file: refused in the export's
      // file dialog, before it asks to replace the file, in the dialog's words.
      {"compact export",
       "PORTER",
       [](ScriptedHost& host, const fs::path& dir) {
         MainIs(host, dir / "plots.wk1");
         fwtest::writeFile(dir / "species.txt", "the species");
         host.dialogs.script.push_back([](QDialog& d) {
           static_cast<dialogs::TFileTypeForm&>(d).FileFormatRadioGroup->SetItemIndex(1);
           return fwgui::PressOk(d);
         });
         const QString species = QString::fromStdString((dir / "species.txt").string());
         host.files.answers = {species, species};
       },
       [](ScriptedHost& h) { DoExportClick(h, ChildKind::Main); },
       {"TFileTypeForm"},
       "species.txt\nis the species file that the compact export reads.\nDo you wish to select "
       "another file?"},
      // A score file named in the setup as the calibration data set it reads.
      {"NMS scores",
       "PLACER",
       [](ScriptedHost& host, const fs::path& dir) {
         fs::copy_file(fwtest::sourceDir() / "samples" / "gradients.wk1", dir / "calib.wk1");
         fwtest::writeFile(dir / "calib.gph", "NMS\r\n    30 points\r\n");
         host.open[ChildKind::Main] = true;
         host.children[ChildKind::Main].ShortName = "new.wk1";
         host.files.answers = {QString::fromStdString((dir / "calib.wk1").string()),
                               QString::fromStdString((dir / "calib.gph").string())};
         host.options.NmsScoresOptions.Flag = 1;  // the user flag would be asked next
         host.dialogs.script.push_back([&host, dir](QDialog& d) {
           const int r = fwgui::PressOk(d);
           host.options.NmsScoresOptions.ScoresSpreadsheet = 1;
           host.options.NmsScoresOptions.ScoresSpreadsheetFileName = (dir / "calib.wk1").string();
           return r;
         });
       },
       [](ScriptedHost& h) { NMSScoresClick(h); },
       {"TNMSScoreForm"},
       "ScoresSpreadsheetFileName names it, and the run reads it as the file of "
       "CalibrationDataFile"},
      // The distance matrix's spreadsheet chosen as the main matrix it is computed from.
      {"write distance matrix",
       "PAIRWISE",
       [](ScriptedHost& host, const fs::path& dir) {
         MainIs(host, dir / "plots.wk1");
         host.options.DistanceMatrixOptions.WriteTo = 1;
         host.files.answers = {QString::fromStdString((dir / "plots.wk1").string())};
         host.messages.answers = {gui::mrCancel};  // not chosen again
       },
       [](ScriptedHost& h) { WriteDistanceMatrixClick(h); },
       {"TWriteDistanceMatrixSetupForm"},
       "plots.wk1"},
  };
}

TEST(WrittenNames, ARefusedRunIsRefusedBeforeAnyFurtherQuestion) {
  fwgui::App();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    ScriptedHost host;
    host.folder = dir.path();
    host.paths.StartInFolder = dir.path().string() + "/";
    host.dialogs.otherwise = [](QDialog& d) { return fwgui::PressOk(d); };  // OK to every question
    c.arrange(host, dir.path());
    c.command(host);
    EXPECT_TRUE(host.runs.empty());
    std::vector<std::string> shown, asked;
    for (const QString& d : host.dialogs.shown) shown.push_back(d.toStdString());
    for (const QString& d : c.asked) asked.push_back(d.toStdString());
    EXPECT_EQ(shown, asked);
    const std::string said =
        host.messages.shown.empty() ? std::string() : host.messages.shown.back().toStdString();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // No file dialog asked to replace a file that was then refused.
    EXPECT_TRUE(host.files.replaceAsked.empty());
  }
}

// Every engine that writes a file its options name has its command among the cases.
TEST(WrittenNames, TheCasesCoverEveryEngineThatWritesANamedFile) {
  std::set<std::string> covered;
  for (const Case& c : Cases()) covered.insert(c.engine);
  for (const opt::PathRecordUse& u : opt::kPathRecordUses) {
    if (u.use != opt::PathUse::Writes) continue;
    EXPECT_TRUE(covered.count(std::string(u.engine))) << u.engine << " writes " << u.key;
  }
}

}  // namespace
}  // namespace fw::commands
