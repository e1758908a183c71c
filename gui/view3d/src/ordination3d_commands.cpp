// The 3-D window's commands that take the graph out of it or change what it shows:
// the picture saved (BMP or JPEG, at n times the size), copied and printed in colour or
// black and white, the scores written as a graph score file or a worksheet or added to
// the second matrix, preference files, the species display and the preferences dialog.
// Every file is written whole as a replacement, so a failure leaves an old one as it was.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTimer>
#include <filesystem>

#include "fenwix/formats/charset.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/output_dialogs.h"
#include "fenwix/graph/picture_output.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/graph/score_export.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/ini_file.h"
#include "fenwix/model/paths.h"
#include "fenwix/platform/files.h"
#include "fenwix/view3d/ordination3d_form.h"
#include "fenwix/view3d/preferences_form.h"

namespace fw::view3d {

namespace {

constexpr int kSaveGraphHelp = 4506, kScoresHelp = 4507, kOpenPreferencesHelp = 4508,
              kSavePreferencesHelp = 4509, kPrintHelp = 4510;
constexpr const char* kOptionFileFilter = "Graph 3D option file (*.op3)|*.op3";

}  // namespace

// Every pixel that is exactly the background turns white and every other one black, whatever its
// brightness. On a black background white text comes out black on white, and a pixel one step off
// the background, such as a smoothed text edge, is black too.
QImage BlackAndWhitePicture(const QImage& image, Color background) {
  QImage out = image.convertToFormat(QImage::Format_RGB32);
  // The top byte is masked off on both sides, so only red, green and blue are compared.
  const QRgb bg = qRgb(background.r, background.g, background.b) & 0xFFFFFF;
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      line[x] = (line[x] & 0xFFFFFF) == bg ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  }
  return out;
}

// Returned by value because the fallback for an unnamed entity is a temporary. Menu texts and file
// dialog titles therefore always have a word to show.
text::SheetText TOrdination3DForm::RowEntity() const {
  const text::SheetText& e = host_.Matrix(0).RowEntity;
  return e.empty() ? text::SheetText("Graphrow") : e;
}

text::SheetText TOrdination3DForm::ColEntity() const {
  const text::SheetText& e = host_.Matrix(0).ColEntity;
  return e.empty() ? text::SheetText("Graphcol") : e;
}

// The scores are the files' from the window's activation on, whether a plot has been
// drawn yet or not.
const std::vector<graph::GraphPoint>* TOrdination3DForm::PointsOf(int tag) const {
  // Null stands for no scores to save, and the save commands return on it. Tag 0 asks for the rows
  // and any other tag for the columns, which may be absent or empty. The pointer leads into
  // graph_, so it must not be kept across a change of the scores.
  if (!activated_) return nullptr;
  if (tag == 0) return graph_.RowPoints.empty() ? nullptr : &graph_.RowPoints;
  return graph_.ColPoints && !graph_.ColPoints->empty() ? &*graph_.ColPoints : nullptr;
}

// Compares the number of rows only, not their names: scores for 40 rows need a second matrix of
// exactly 40.
bool TOrdination3DForm::SecondMatchesRows() const {
  const graph::MatrixFacts second = host_.Matrix(1);
  return second.Open && static_cast<int>(graph_.RowPoints.size()) == second.Rows;
}

// Brings the File menu's texts and enabled items into line with the present state. Save stays off
// until Save As has given a file name, and adding to the second matrix goes off once it has been
// done.
void TOrdination3DForm::FileClick() {
  const bool shown = plot_ != PlotKind::None;
  saveGraphItem_->setEnabled(shown && !graph3DFileName_.empty());
  resolutionItem_->setText(
      QStringLiteral("&Resolution: %1%").arg(host_.OutputSettings().ResolutionScale));
  rowsItem_->setText(QStringLiteral("&Rows: ") + gui::FromWorksheet(RowEntity()));
  colsItem_->setText(QStringLiteral("&Cols: ") + gui::FromWorksheet(ColEntity()));
  colsItem_->setEnabled(activated_ && graph_.ColPoints.has_value());
  addToSecondItem_->setText(
      QString::fromStdString("&Add To Second: " + model::FileNamePart(host_.Matrix(1).FileName)));
  addToSecondItem_->setEnabled(activated_ && !addedToSecond_ && SecondMatchesRows());
}

// ---- Pictures ---------------------------------------------------------------------------------

QImage TOrdination3DForm::RenderScaled(int n) {
  // An empty scene gives a null image, which WithPicture reports as an error. Otherwise the scene
  // is drawn n times as large: a surface of 800 by 600 with n = 2 gives 1600 by 1200. Only the
  // scene's primitives are rendered here, which is why Check3DScale warns about missing labels.
  if (scene_.empty) return {};
  const QSize size = SurfaceSize();
  Camera c = camera_;
  // The shift has to grow with the picture, or the graph would sit in a different place: 10 at
  // window size becomes 20 for n = 2. The change is made on a copy, so the window's camera keeps
  // its own shift.
  c.viewportShift *= n;
  QImage img = picture_.Render(scene_, c, size.width() * n, size.height() * n, ToolbarHeight() * n);
  // The window's own picture again, at its own size.
  Draw();
  return img;
}

// Printing takes the composed window picture at any setting; saving and copying do so up to 100%.
// The division is an integer one, so 200 and 250 both give a factor of 2.
QImage TOrdination3DForm::CapturePicture(OutputUse use) {
  const int R = host_.OutputSettings().ResolutionScale;
  return use != OutputUse::Print && R > 100 ? RenderScaled(R / 100) : Composed();
}

// Saving, copying and printing each have their own black and white setting.
bool TOrdination3DForm::BlackAndWhiteFor(OutputUse use) const {
  const model::TGraph3DOptions& o = settings_->Graph3DOptions;
  return use == OutputUse::Save ? o.SaveBW : use == OutputUse::Copy ? o.CopyBW : o.PrintBW;
}

// True means go on. The question is put only when something would be lost, so a graph without
// title, axis titles, tick labels or legend passes silently. Tick labels count only while tick
// marks are on. The word passed in opens the sentence, as in Saving or Copying, and callers test
// for a resolution above 100 first.
bool TOrdination3DForm::Check3DScale(const std::string& what) {
  const bool labels = options_.graphTitle || options_.axisTitles ||
                      (options_.tickMarks && options_.tickLabels) || LegendShown();
  if (!labels) return true;
  const int R = host_.OutputSettings().ResolutionScale;
  return host_.Ask(graph::Question::InformationYesNo,
                   what +
                       " the 3D graph with resolution greater than 100%\rwill not include any "
                       "graph labels or the legend.\rDo you want to continue at the current "
                       "resolution of " +
                       std::to_string(R) + "%?");
}

namespace {

// Said when the picture cannot be drawn at the size asked (the driver refused it).
constexpr const char* kPictureTooLarge =
    "The 3D graph could not be drawn at this resolution. Choose a lower resolution and try again.";

// The 3-D picture as the shared picture output takes it: pixels captured beforehand (the
// OpenGL scene with its texts, already at the output size), put down one for one, in
// two colours when asked; printed with its proportions kept.
class CapturedPicture final : public graph::PictureSource {
 public:
  CapturedPicture(QImage image, Color background, int pixelsPerInch)
      : image_(std::move(image)), background_(background), ppi_(pixelsPerInch) {}

  // The argument is ignored because CapturePicture has already applied the resolution. Scaling by
  // it again would enlarge the picture twice.
  graph::PictureFrame OutputFrame(int) const override {
    const graph::Size size{image_.width(), image_.height()};
    return {size, {{0, 0}, size, {0, 0}, size}};
  }
  graph::PrintedPicture PrintedArea() const override {
    const graph::Rect all{0, 0, image_.width(), image_.height()};
    return {all, all, true};
  }
  // The two-colour version is made while painting, so image_ keeps its colours and the same source
  // can serve either request.
  void PaintPicture(graph::Canvas& canvas, bool bw) override {
    canvas.drawImage({0, 0, image_.width(), image_.height()},
                     graph::fromQImage(bw ? BlackAndWhitePicture(image_, background_) : image_));
  }
  // Has to agree with PaintPicture: in black and white the scene's background has become white.
  graph::Color OutputBackground(bool bw) const override {
    return bw ? graph::Color{255, 255, 255} : background_;
  }
  int PicturePixelsPerInch() const override { return ppi_; }

 private:
  QImage image_;
  Color background_;
  int ppi_;
};

}  // namespace

// The picture for `use` handed to the shared output; false (after saying so) when it
// could not be drawn.
bool TOrdination3DForm::WithPicture(OutputUse use,
                                    const std::function<void(graph::PictureOutput&)>& put) {
  const QImage img = CapturePicture(use);
  // A null image covers both an empty scene and a failed render. `put` is not called then, so
  // nothing is written, copied or printed.
  if (img.isNull()) {
    host_.ShowError(kPictureTooLarge);
    return false;
  }
  CapturedPicture source(img, scene_.clearColour, box_->logicalDpiY());
  graph::PictureOutput output(source, host_, *this);
  put(output);
  // True says that the picture was made and handed over, not that the output itself succeeded.
  return true;
}

// Works together with SaveGraphAsClick: without a usable name this one asks through Save As, which
// stores the name and comes back here to write. Resolution is checked only on the way to writing,
// so the user is asked about it once.
void TOrdination3DForm::SaveGraphClick() {
  if (busy_ || plot_ == PlotKind::None) return;
  // The remembered name is asked for again once the program holds that file.
  if (graph3DFileName_.empty() || !graph::SaveNameFree(host_, graph3DFileName_)) {
    SaveGraphAsClick();
    return;
  }
  if (host_.OutputSettings().ResolutionScale > 100 && !Check3DScale("Saving")) return;
  WithPicture(OutputUse::Save, [this](graph::PictureOutput& out) {
    out.Save(graph3DFileName_, graphSaveFormat_, BlackAndWhiteFor(OutputUse::Save));
  });
}

void TOrdination3DForm::SaveGraphAsClick() {
  if (busy_ || plot_ == PlotKind::None) return;
  const std::optional<graph::PictureFile> chosen = graph::ChooseGraphPictureFile(
      host_, graphSaveFormat_, graph3DFileName_, kSaveGraphHelp, graph::PictureKinds::Bitmaps);
  // Cancelling keeps the earlier name and format.
  if (!chosen) return;
  // Format and name are stored together because SaveGraphClick passes both on. A new name with the
  // old format would write the wrong kind of file.
  graphSaveFormat_ = chosen->kind;
  graph3DFileName_ = chosen->file;
  host_.SetDefaultPath(chosen->file);
  SaveGraphClick();
}

void TOrdination3DForm::CopyAsGraphicClick() {
  if (busy_ || plot_ == PlotKind::None) return;
  // At 100% or less the composed picture is used, labels included, so there is nothing to ask.
  if (host_.OutputSettings().ResolutionScale > 100 && !Check3DScale("Copying")) return;
  WithPicture(OutputUse::Copy, [this](graph::PictureOutput& out) {
    out.Copy(false, BlackAndWhiteFor(OutputUse::Copy));
  });
}

void TOrdination3DForm::PrintClick() {
  if (busy_ || plot_ == PlotKind::None || !host_.PrinterPresent()) return;
  QPrinter printer(QPrinter::HighResolution);
  if (host_.PrintDialog(printer, false, kPrintHelp) == graph::PrintRange::Cancelled) return;
  // Hidden after the print dialog is accepted and settled again by UpdateKnobPanel, even when the
  // picture could not be made. There is no resolution question here, since CapturePicture gives
  // printing the composed picture.
  knobPanel_->hide();
  WithPicture(OutputUse::Print, [this, &printer](graph::PictureOutput& out) {
    out.Print(printer, BlackAndWhiteFor(OutputUse::Print));
  });
  UpdateKnobPanel();
}

// The page placement of printed graphs, offered while there is anything to print on.
void TOrdination3DForm::PageSetupClick() {
  if (!host_.PrinterPresent()) return;
  // Page setup needs no picture, so an empty image stands in and nothing has to be rendered.
  CapturedPicture none({}, scene_.clearColour, box_->logicalDpiY());
  graph::PictureOutput(none, host_, *this).AskPageSetup();
}

void TOrdination3DForm::ResolutionClick() {
  // Changes a copy and writes it back whole after OK, so the other output settings pass through
  // unchanged and Cancel leaves all as it was.
  graph::GraphOutputSettings s = host_.OutputSettings();
  graph::TResolutionForm form(s.ResolutionScale, box_->logicalDpiY(), this);
  if (host_.RunDialog(form) != QDialog::Accepted) return;
  s.ResolutionScale = form.ResolutionScale();
  host_.SetOutputSettings(s);
}

// ---- Scores -----------------------------------------------------------------------------------

void TOrdination3DForm::SaveScoresAsTextFileClick(int tag) {
  const std::vector<graph::GraphPoint>* list = PointsOf(tag);
  // The list is null before activation or when this tag has no scores, and the command then ends
  // without asking for a file.
  if (busy_ || !list) return;
  graph::OptionFileRequest r;
  r.Title = "Save " + text::toUtf8(tag == 0 ? RowEntity() : ColEntity()) + " Scores As";
  r.Filter = "Graph file (*.gph)|*.gph|All files (*.*)|*.*";
  r.DefaultExt = "gph";
  r.HelpContext = kScoresHelp;
  const std::optional<std::string> file = graph::AskSaveFile(host_, r);
  if (!file) return;
  host_.SetDefaultPath(*file);
  // Joint plot vectors go only with the column scores, and only when biplot lines are on and the
  // list exists. In every other case null is passed.
  const std::vector<graph::JointPlotItem>* joint =
      tag == 1 && graph_.BiplotLines && graph_.JointPlotList ? &*graph_.JointPlotList : nullptr;
  // The text is built complete in memory, with CR LF after each line, before the file is touched.
  std::string bytes;
  for (const std::string& line : graph::ScoresTextLines(files_.GraphTitle, *list, 3, joint))
    bytes += line + "\r\n";
  host_.WorkingMsg(true);
  const platform::WriteFailure f = platform::ReplaceFileContents(*file, bytes);
  host_.WorkingMsg(false);
  if (f) host_.ShowError(model::FileAccessErrorMsg(*file));
}

void TOrdination3DForm::SaveAsSpreadsheetClick(int tag) {
  const std::vector<graph::GraphPoint>* list = PointsOf(tag);
  if (busy_ || !list) return;
  graph::OptionFileRequest r;
  r.Title = "Save " + text::toUtf8(tag == 0 ? RowEntity() : ColEntity()) + " Scores As";
  r.Filter = "Lotus 1-2-3 (*.wk1)|*.wk1";
  r.DefaultExt = "wk1";
  r.HelpContext = kScoresHelp;
  const std::optional<std::string> file = graph::AskSaveFile(host_, r);
  if (!file) return;
  host_.SetDefaultPath(*file);
  graph::TSpreadParamsForm form(
      {"Axis 1", "Axis 2", "Axis 3"}, true, true,
      [this](graph::AskKind, const std::string& text) {
        host_.ShowError(text);
        return true;
      },
      this);
  form.setWindowTitle(QString::fromStdString(model::FileNamePart(*file) + " Parameters"));
  if (host_.RunDialog(form) != QDialog::Accepted) return;
  const std::optional<std::string> sheet =
      graph::ScoresWorksheet(*list, 3, RowEntity().bytes(), form.SpeciesName(), form.AxisNames());
  // No value means more points than a worksheet can take. The return comes before any write, so a
  // file already there stays as it was.
  if (!sheet) {
    host_.ShowError("Too many points for a worksheet: at most " +
                    std::to_string(graph::kMaxWorksheetPoints) + " rows can be saved.");
    return;
  }
  host_.WorkingMsg(true);
  const platform::WriteFailure f = platform::ReplaceFileContents(*file, *sheet);
  host_.WorkingMsg(false);
  if (f) host_.ShowError(model::FileAccessErrorMsg(*file));
}

// The row scores appended as columns of the second matrix: its unsaved edits settled
// first, its worksheet rewritten whole (through TEMP2.WK1, then over the matrix's file),
// marked as added only once both are written, and its window reading it again.
void TOrdination3DForm::AddToSecondClick() {
  // Repeats the tests FileClick uses to enable the menu item, so the command holds to them however
  // it is reached.
  if (busy_ || !activated_ || addedToSecond_ || !SecondMatchesRows()) return;
  if (!host_.SecondMatrixSettled()) return;
  const std::string second = host_.Matrix(1).FileName;
  graph::TSpreadParamsForm form(
      {"Axis 1", "Axis 2", "Axis 3"}, true, false,
      [this](graph::AskKind, const std::string& text) {
        host_.ShowError(text);
        return true;
      },
      this);
  form.setWindowTitle(QString::fromStdString(model::FileNamePart(second) + " Parameters"));
  form.SetTakenNames(graph::SheetColumnNames(second), model::FileNamePart(second));
  if (host_.RunDialog(form) != QDialog::Accepted) return;
  host_.WorkingMsg(true);
  std::string bytes, error;
  // Only fills `bytes`; the files are written in the next step. Either failure returns with
  // addedToSecond_ still false, so the user can try again.
  if (!graph::AppendScoresToSheet(second, graph_.RowPoints, 3, form.AxisNames(), bytes, error)) {
    host_.WorkingMsg(false);
    host_.ShowError(error);
    return;
  }
  if (const std::optional<std::string> failed = graph::WriteAddedToSecond(
          host_.WorkingFolder(), second, bytes,
          host_.Matrix(0).Open ? host_.Matrix(0).FileName : std::string())) {
    host_.WorkingMsg(false);
    host_.ShowError(*failed);
    return;
  }
  // Set only after the write succeeded. From now on the command refuses to run, which keeps the
  // same scores from being appended as a second set of columns.
  addedToSecond_ = true;
  host_.SecondMatrixRewritten();
  host_.Kit().ReloadMatrixData(graph::MatrixWhich::Second);
  // The groups are read again from the matrix as it is now, with the variable chosen.
  MakeRowColours();
  // A joint plot without biplot lines has its list made again after the reload. If that fails, the
  // old vectors are cleared so that Rebuild does not draw them.
  if (plot_ == PlotKind::Joint && !graph_.BiplotLines && !MakeJointList()) vectors_.clear();
  Rebuild();
  host_.WorkingMsg(false);
}

// ---- Preferences ------------------------------------------------------------------------------

void TOrdination3DForm::OpenPreferences1Click() {
  graph::OptionFileRequest r;
  r.Filter = kOptionFileFilter;
  r.DefaultExt = "op3";
  r.HelpContext = kOpenPreferencesHelp;
  const std::optional<std::string> file = host_.ChooseFile(r);
  if (!file) return;
  host_.SetDefaultPath(*file);
  host_.GraphOptions() = model::ReadGraphOptionsFile(*file);
  // The number comes from a file and might not be a valid mode, so it is limited to 0 to 2 before
  // the cast: a 7 is taken as 2.
  graph_.AxisScaling =
      static_cast<graph::AxisScalingMode>(std::clamp<int>(host_.GraphOptions().AxisScaling, 0, 2));
  // The coordinates depend on the axis scaling just read, so they are worked out again before
  // UpdatePreferences rebuilds the plot from them.
  if (activated_) graph::RecalcCoordinates(graph_);
  UpdateButtons();
  UpdatePreferences();
}

void TOrdination3DForm::SavePreferencesAs1Click() {
  graph::OptionFileRequest r;
  r.Title = "Save Preferences File As";
  r.Filter = kOptionFileFilter;
  r.DefaultExt = "op3";
  r.FileName = "Graph5.op3";
  r.HelpContext = kSavePreferencesHelp;
  const std::optional<std::string> file = graph::AskSaveFile(host_, r, true);
  if (!file) return;
  host_.SetDefaultPath(*file);
  try {
    model::WriteGraphOptionsFile(*file, host_.GraphOptions());
  } catch (const model::IniWriteError&) {
    host_.ShowError(model::FileAccessErrorMsg(*file));
  }
}

void TOrdination3DForm::UpdatePreferences() {
  if (busy_) return;
  // options_ is the window's working copy of the saved settings, so a changed setting has no
  // effect on the plot until it is copied here. The copy comes first because the steps below work
  // from it, and Rebuild comes last. Without a plot the new options simply wait for the next one.
  options_ = FromSettings(settings_->Graph3DOptions);
  SetHint();
  if (activated_) MakeRowColours();
  SetRotateHints();
  UpdateButtons();
  if (plot_ != PlotKind::None) Rebuild();
}

void TOrdination3DForm::PreferencesSpeedButtonClick() {
  if (busy_) return;
  SetContinuous(false, false);
  TOrdination3DGraphOptionsForm form(*this, host_, *settings_, preferencesPage_, this);
  const int result = host_.RunDialog(form);
  // The page is remembered after OK and Cancel alike, and the dialog opens on it next time.
  preferencesPage_ = form.Page();
  // OK takes the settings over and rebuilds the plot. After Cancel options_ is not refreshed and
  // the present picture is only drawn again.
  if (result == QDialog::Accepted)
    UpdatePreferences();
  else
    Draw();
}

void TOrdination3DForm::SpeciesAsClick(int tag) {
  if (busy_) return;
  // Showing species makes no sense while column points are off, so the user is asked to turn them
  // on. A No leaves both the setting and the species display as they were.
  if (!settings_->Graph3DOptions.PlotPointsCol) {
    if (!host_.Ask(graph::Question::InformationYesNo,
                   "Nothing to plot. Plotting " + text::toUtf8(ColEntity()) +
                       " requires column points options to be enabled.\rDo you wish that setting "
                       "made for you now and continue?"))
      return;
    settings_->Graph3DOptions.PlotPointsCol = true;
    // Set beside the saved setting because options_ is a separate copy, and UpdatePreferences,
    // which would refresh it, is not called here.
    options_.plotCols = true;
  }
  // The menu tag becomes the enum value directly, so it is held to 0 to 2: a tag of 5 would act as
  // 2.
  files_.SpeciesDisplay = static_cast<graph::SpeciesAs>(std::clamp(tag, 0, 2));
  Rebuild();
}

}  // namespace fw::view3d
