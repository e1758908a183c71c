#include "fenwix/results_gui/species_curves_form.h"

#include <QApplication>

#include "fenwix/results/spafile.h"
#include "fenwix/results_gui/species_curves_options_form.h"

namespace fw::results_gui {

namespace {

const ResultWindowSpec kSpec{"TSpeciesCurvesGraphForm",
                             "Species-area Curves",
                             kSpeciesAreaKind,
                             "Save Species-area Curves As",
                             "Species-area Curves file (*.spa)|*.spa",
                             "spa",
                             4555};

}  // namespace

TSpeciesCurvesGraphForm::TSpeciesCurvesGraphForm(ResultWindowHost& host, QWidget* parent)
    : TResultWindow(host, kSpec, parent) {
  setWindowTitle(QStringLiteral("Species-area Curve"));
}

const model::TSpeciesCurvesOptions& TSpeciesCurvesGraphForm::Options() const {
  return host_.ResultOptions().SpeciesCurvesOptions;
}

bool TSpeciesCurvesGraphForm::ReadData(const std::string& file) {
  spa::SpeciesCurves curves;
  services_.WorkingMsg(true);
  const spa::SpaReadResult r = spa::readSpaFile(file, curves, [this] { return AbortRequested(); });
  services_.WorkingMsg(false);
  switch (r.status) {
    case spa::SpaReadStatus::Ok:
      view_.SetCurves(std::move(curves));
      return true;
    case spa::SpaReadStatus::CannotOpen:
      view_.Clear();
      services_.ShowError("Could not access " + file);
      return false;
    case spa::SpaReadStatus::Invalid:
      view_.Clear();
      services_.ShowError(spa::invalidSpaMessage(file, r));
      return false;
    case spa::SpaReadStatus::Aborted:
      break;
  }
  view_.Clear();
  return false;
}

void TSpeciesCurvesGraphForm::LayoutPicture(int width, int height) {
  model::AllGraphOptions& o = host_.ResultOptions();
  view_.Layout(width, height,
               {&o.SpeciesCurvesOptions, &o.SpeciesCurvesFonts, &measurer_, ScreenPixelsPerInch(),
                &LabelChanges()});
}

void TSpeciesCurvesGraphForm::PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) {
  view_.PaintAndDraw(canvas, blackAndWhite, Printing());
}

bool TSpeciesCurvesGraphForm::SaveBW() const { return Options().SaveBW; }
bool TSpeciesCurvesGraphForm::CopyBW() const { return Options().CopyBW; }
bool TSpeciesCurvesGraphForm::PrintBW() const { return Options().PrintBW; }
graph::GraphBackground TSpeciesCurvesGraphForm::Background() const {
  const int c = Options().GraphColor;
  return static_cast<graph::GraphBackground>(c >= 0 && c <= 3 ? c : 0);
}

void TSpeciesCurvesGraphForm::PreferencesClick() {
  if (!Loaded()) return;
  model::AllGraphOptions& o = host_.ResultOptions();
  const spa::SpeciesCurves& c = view_.Curves();
  TSpeciesCurvesOptionsForm form(
      o.SpeciesCurvesOptions, o.SpeciesCurvesFonts,
      {c.MaxAvgSpecies, c.MaxSpeciesBand, c.MaxAvgDistance, c.MaxDistanceBand,
       view_.SpeciesScaleMax(), view_.DistanceScaleMax()},
      services_, page_, this);
  const int result = services_.RunDialog(form);
  page_ = form.Page();
  if (result != QDialog::Accepted) return;
  o.SpeciesCurvesOptions = form.Options();
  o.SpeciesCurvesFonts = form.Fonts();
  view_.SetScaleMaxima(form.SpeciesScaleMax(), form.DistanceScaleMax());
  Relayout();
}

}  // namespace fw::results_gui
