// Graph result files: the dendrogram (.den), two-way dendrogram (.twd), species-area
// curves (.spa), NMS stress (.str) and distributions (.gr) files opened from File > Open and
// from their Reopen lists (kinds 5 to 9). Each is recorded in its kind's history and handed
// to the window made for it at start, which reads it when it is shown: the window's
// "FileRead" mark is cleared each time, so the same file opened twice is read again.
#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <array>
#include <filesystem>

#include "fenwix/model/paths.h"
#include "fenwix/shell/graph_windows.h"
#include "fenwix/shell/main_form.h"

namespace fw::gui {

namespace {

constexpr int kFirstGraphFileKind = 5;
constexpr int kDistributionsKind = 9;
constexpr int kGraphFilesHelpContext = 4554;
constexpr int kDistributionsFileData = 4;  // DistributionsKind: the plot reads a distributions file

struct GraphFileKind {
  const char* title;
  const char* filter;
  const char* ext;
  const char* windowClass;
};
constexpr auto kGraphFileKinds = std::to_array<GraphFileKind>({
    {"Open Dendrogram File", "Dendrogram file (*.den)|*.den|All files (*.*)|*.*", "den",
     "TDendrogramGraphForm"},
    {"Open Two Way Dendrogram File", "Dendrogram two way file (*.twd)|*.twd|All files (*.*)|*.*",
     "twd", "TDendrogramTwoWayGraphForm"},
    {"Open Species-area Curves File", "Species-area Curves file (*.spa)|*.spa|All files (*.*)|*.*",
     "spa", "TSpeciesCurvesGraphForm"},
    {"Open NMS Stress File", "NMS Stress file (*.str)|*.str|All files (*.*)|*.*", "str",
     "TStressGraphForm"},
    {"Open Distributions File", "Distributions file (*.gr)|*.gr", "gr", "TDistributionsPlotForm"},
});

const GraphFileKind& KindSpec(int kind) {
  return kGraphFileKinds[static_cast<std::size_t>(kind - kFirstGraphFileKind)];
}

}  // namespace

std::string& TMainForm::GraphResultSlot(int kind) {
  switch (kind) {
    case 5:
      return DendrogramFile;
    case 6:
      return TwoWayFile;
    case 7:
      return SpeciesAreaFile;
    case 8:
      return StressFile;
    default:
      return DistributionsFile;
  }
}

const std::string& TMainForm::GraphResultFile(int kind) const {
  return const_cast<TMainForm*>(this)->GraphResultSlot(kind);
}

void TMainForm::ForgetGoneGraphResultFiles() {
  // A run removes the files that went with the report before (a two-way clustering takes
  // the one-way tree with it): a window whose file is gone has nothing to draw, and is not
  // offered until a run or File > Open names a file again.
  for (int kind = kFirstGraphFileKind; kind <= kDistributionsKind; ++kind) {
    std::string& file = GraphResultSlot(kind);
    std::error_code ec;
    // A file that cannot be asked about (a folder not readable now) keeps its name.
    if (file.empty() || std::filesystem::exists(file, ec) || ec) continue;
    file.clear();
    if (QWidget* w = GraphWindow(KindSpec(kind).windowClass)) w->setProperty("FileRead", false);
  }
}

void TMainForm::SetGraphResultFile(int kind, const std::string& path) {
  switch (kind) {
    case 5:
      DendrogramFile = path;
      break;
    case 6:
      TwoWayFile = path;
      break;
    case 7:
      SpeciesAreaFile = path;
      break;
    case 8:
      StressFile = path;
      break;
    default:
      DistributionsFile = path;
      break;
  }
  // A file forgotten (one its window refused) leaves the Reopen list and the default
  // folder as they were.
  if (!path.empty()) AddToHistory(kind, HistoryOfKind(kind), path);
  if (QWidget* w = GraphWindow(KindSpec(kind).windowClass)) w->setProperty("FileRead", false);
  if (kind == kDistributionsKind) return;
  UpdateMenus();
  UpdateProjectModified();
}

bool TMainForm::AskGraphResultFile(int kind) {
  const GraphFileKind& k = KindSpec(kind);
  const model::HistoryList& history = HistoryOfKind(kind);
  FileDialogSpec spec;
  spec.title = QString::fromLatin1(k.title);
  spec.filter = QString::fromLatin1(k.filter);
  spec.defaultExt = QString::fromLatin1(k.ext);
  spec.fileName = QString::fromStdString(model::HistoryFileName(history));
  spec.folder = QString::fromStdString(model::HistoryFolder(Paths, history));
  spec.helpContext = kGraphFilesHelpContext;
  // The run's own files (DENDPREP.DEN, STRESS.STR, ...) may be opened directly.
  const std::optional<QString> chosen = services.files->Open(spec);
  if (!chosen) return false;
  SetGraphResultFile(kind, chosen->toStdString());
  return true;
}

void TMainForm::ShowGraphResultWindow(int kind) {
  if (kind == kDistributionsKind) {
    std::error_code ec;
    std::filesystem::current_path(StartInFolder, ec);
    DistributionsKind = kDistributionsFileData;
  }
  ShowGraph(GraphWindow(KindSpec(kind).windowClass));
}

void TMainForm::OpenDendrogram(const std::string& path) { SetGraphResultFile(5, path); }
void TMainForm::OpenTwoWayDendrogram(const std::string& path) { SetGraphResultFile(6, path); }
void TMainForm::OpenSpeciesAreaCurves(const std::string& path) { SetGraphResultFile(7, path); }
void TMainForm::OpenStress(const std::string& path) { SetGraphResultFile(8, path); }
bool TMainForm::OpenADendrogram() { return AskGraphResultFile(5); }
bool TMainForm::OpenATwoWayDendrogram() { return AskGraphResultFile(6); }
bool TMainForm::OpenASpeciesAreaCurves() { return AskGraphResultFile(7); }
bool TMainForm::OpenAStress() { return AskGraphResultFile(8); }
bool TMainForm::OpenADistributionsFile() { return AskGraphResultFile(kDistributionsKind); }

void TMainForm::DendrogramOpenClick() {
  if (OpenADendrogram()) ShowGraphResultWindow(5);
}
void TMainForm::DendrogramTwoWayOpenClick() {
  if (OpenATwoWayDendrogram()) ShowGraphResultWindow(6);
}
void TMainForm::SpeciesAreaCurvesOpenClick() {
  if (OpenASpeciesAreaCurves()) ShowGraphResultWindow(7);
}
void TMainForm::StressOpenClick() {
  if (OpenAStress()) ShowGraphResultWindow(8);
}
void TMainForm::OpenDistributionsFileClick() {
  if (OpenADistributionsFile()) ShowGraphResultWindow(kDistributionsKind);
}

}  // namespace fw::gui
