#include "fenwix/results_gui/stress_graph_form.h"

#include "fenwix/graph/graph_state.h"
#include "fenwix/results/strfile.h"
#include "fenwix/results_gui/stress_options_form.h"

namespace fw::results_gui {

namespace {

const ResultWindowSpec kSpec{"TStressGraphForm",
                             "NMS Scree Plot",
                             kStressKind,
                             "Save NMS Stress As",
                             "NMS Stress file (*.str)|*.str",
                             "str",
                             4565};

}  // namespace

TStressGraphForm::TStressGraphForm(ResultWindowHost& host, QWidget* parent)
    : TResultWindow(host, kSpec, parent) {
  setWindowTitle(QStringLiteral("NMS Scree Plot"));
}

const model::TStressOptions& TStressGraphForm::Options() const {
  return host_.ResultOptions().StressOptions;
}

bool TStressGraphForm::ReadData(const std::string& file) {
  stress::StressCurves curves;
  graph::GraphKit& kit = services_.Kit();
  kit.AbortFlag = 0;
  services_.WorkingMsg(true);
  const stress::ReadResult r = stress::readStressFile(file, curves, kit.Poll());
  services_.WorkingMsg(false);
  switch (r.status) {
    case stress::ReadStatus::Ok:
      view_.SetCurves(std::move(curves));
      return true;
    case stress::ReadStatus::CannotOpen:
      services_.ShowError("Could not access " + file);
      break;
    case stress::ReadStatus::Invalid:
      services_.ShowError(stress::invalidMessage(file, r));
      // A file the plot refuses is forgotten, so the Graph menu no longer offers it.
      host_.SetDataFile(kStressKind, std::string());
      break;
    case stress::ReadStatus::Aborted:
      break;
  }
  view_.Clear();
  return false;
}

void TStressGraphForm::LayoutPicture(int width, int height) {
  model::AllGraphOptions& o = host_.ResultOptions();
  view_.Layout(
      width, height,
      {&o.StressOptions, &o.StressFonts, &measurer_, ScreenPixelsPerInch(), &LabelChanges()});
}

void TStressGraphForm::PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) {
  view_.PaintAndDraw(canvas, blackAndWhite, Printing());
}

bool TStressGraphForm::SaveBW() const { return Options().SaveBW; }
bool TStressGraphForm::CopyBW() const { return Options().CopyBW; }
bool TStressGraphForm::PrintBW() const { return Options().PrintBW; }
graph::GraphBackground TStressGraphForm::Background() const {
  const int c = Options().GraphColor;
  return static_cast<graph::GraphBackground>(c >= 0 && c <= 3 ? c : 0);
}

void TStressGraphForm::PreferencesClick() {
  if (!Loaded()) return;
  model::AllGraphOptions& o = host_.ResultOptions();
  TStressOptionsForm form(o.StressOptions, o.StressFonts,
                          {view_.MaxRealStress(), view_.MaxRandomizedStress(), view_.ScaleMax(),
                           view_.Curves().HasRandomizedData},
                          services_, page_, this);
  const int result = services_.RunDialog(form);
  page_ = form.Page();
  if (result != QDialog::Accepted) return;
  o.StressOptions = form.Options();
  o.StressFonts = form.Fonts();
  view_.SetScaleMax(form.StressScaleMax());
  Relayout();
}

}  // namespace fw::results_gui
