/*
 * Connects the NMS scree plot window to its stress file and its preferences dialog. ReadData()
 * reads into a local StressCurves and moves it into view_ on success; the failures share one exit
 * that clears the view. PreferencesClick() passes the view's stress maxima to the dialog and takes
 * back a single scale top.
 */
#include "fenwix/results_gui/stress_graph_form.h"

#include "fenwix/graph/graph_state.h"
#include "fenwix/results/strfile.h"
#include "fenwix/results_gui/stress_options_form.h"

namespace fw::results_gui {

namespace {

const ResultWindowSpec kStressGraphSpec{"TStressGraphForm",
                                        "NMS Scree Plot",
                                        kStressKind,
                                        "Save NMS Stress As",
                                        "NMS Stress file (*.str)|*.str",
                                        "str",
                                        4565};

}  // namespace

TStressGraphForm::TStressGraphForm(ResultWindowHost& host, QWidget* parent)
    : TCurvesWindow(host, kStressGraphSpec, "NMS Scree Plot",
                    {&model::AllGraphOptions::StressOptions, &model::AllGraphOptions::StressFonts},
                    parent) {}

bool TStressGraphForm::ReadData(const std::string& file) {
  stress::StressCurves curves;
  graph::GraphKit& kit = services_.Kit();
  // Reset before Poll() is handed to the reader, so the read starts with the flag down.
  kit.AbortFlag = 0;
  services_.WorkingMsg(true);
  const stress::ReadResult r = stress::readStressFile(file, curves, kit.Poll());
  services_.WorkingMsg(false);
  switch (r.status) {
    case stress::ReadStatus::Ok:
      view_.SetCurves(std::move(curves));
      return true;
    case stress::ReadStatus::CannotOpen:
      // The data file stays registered here and after an abort; only an invalid file is forgotten.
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

// HasRandomizedData goes along with the maxima because the dialog disables the randomized controls
// without it. A false result from RunPreferences() leaves the scale and layout unchanged.
void TStressGraphForm::PreferencesClick() {
  if (!Loaded()) return;
  TStressOptionsForm form(Options(), Fonts(),
                          {view_.MaxRealStress(), view_.MaxRandomizedStress(), view_.ScaleMax(),
                           view_.Curves().HasRandomizedData},
                          services_, PreferencesPage(), this);
  if (!RunPreferences(form)) return;
  view_.SetScaleMax(form.StressScaleMax());
  Relayout();
}

}  // namespace fw::results_gui
