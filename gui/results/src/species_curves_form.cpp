/*
 * Connects the species-area window to its data file and its preferences dialog. ReadData() fills a
 * local SpeciesCurves and moves it into view_ only when the read succeeds; the other outcomes
 * leave the view cleared. PreferencesClick() hands the loaded curves' maxima to the dialog and, if
 * RunPreferences() returns true, copies the chosen scale tops back to the view.
 */
#include "fenwix/results_gui/species_curves_form.h"

#include <QApplication>

#include "fenwix/results/spafile.h"
#include "fenwix/results_gui/species_curves_options_form.h"

namespace fw::results_gui {

namespace {

const ResultWindowSpec kSpeciesCurvesSpec{"TSpeciesCurvesGraphForm",
                                          "Species-area Curves",
                                          kSpeciesAreaKind,
                                          "Save Species-area Curves As",
                                          "Species-area Curves file (*.spa)|*.spa",
                                          "spa",
                                          4555};

}  // namespace

TSpeciesCurvesGraphForm::TSpeciesCurvesGraphForm(ResultWindowHost& host, QWidget* parent)
    : TCurvesWindow(host, kSpeciesCurvesSpec, "Species-area Curve",
                    {&model::AllGraphOptions::SpeciesCurvesOptions,
                     &model::AllGraphOptions::SpeciesCurvesFonts},
                    parent) {}

// The reader polls AbortRequested() through the lambda. An aborted read returns false without a
// message, while the other two failures show one after clearing the view.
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

// The braces fill the maxima by position: four data maxima first, then the two scale tops now in
// use. Relayout() comes after SetScaleMaxima() so that it works with the new tops.
void TSpeciesCurvesGraphForm::PreferencesClick() {
  if (!Loaded()) return;
  const spa::SpeciesCurves& c = view_.Curves();
  TSpeciesCurvesOptionsForm form(
      Options(), Fonts(),
      {c.MaxAvgSpecies, c.MaxSpeciesBand, c.MaxAvgDistance, c.MaxDistanceBand,
       view_.SpeciesScaleMax(), view_.DistanceScaleMax()},
      services_, PreferencesPage(), this);
  if (!RunPreferences(form)) return;
  view_.SetScaleMaxima(form.SpeciesScaleMax(), form.DistanceScaleMax());
  Relayout();
}

}  // namespace fw::results_gui
