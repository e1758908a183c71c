// The 2-D graph's preferences dialog, opened by its toolbar button and the Options menu.
#include <QAction>
#include <QToolButton>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/preferences_form.h"

namespace fw::graph {

// Collects what the current graph permits, runs the dialog and, only when it is accepted, stores
// its options and fonts in the host's section before UpdatePreferences applies them.
void TGraphMainForm::PreferencesSpeedButtonClick() {
  if (Kit().RunBusy) return;
  model::GraphOptionsSection& section = host_.GraphOptions();
  PreferencesContext context;
  context.SecondOpen = SecondMatrixOpen();
  const bool translated =
      Graph.VectorsActive && !Graph.GridMode && Graph.Translation != VectorTranslation::None;
  // Overlay side plots or translated vectors rule out column points even when a column file is
  // there.
  context.ColumnPointsAllowed =
      host_.GraphFiles().Col.has_value() && !Overlay.HasOverlayPlots && !translated;
  context.RowLabel = RowEntity();
  context.ColLabel = ColEntity();
  context.Tab = PreferencesTab;
  context.ChooseFont = [this](const model::TGraphFont& f, bool trueTypeOnly) {
    return host_.ChooseFont(f, trueTypeOnly);
  };
  TGraphOptionsForm form(
      section.GraphOptions, section.GraphFonts, context,
      [this](AskKind, const std::string& text) {
        // Whatever its kind, a question is shown as an error and answered with true.
        host_.ShowError(text);
        return true;
      },
      this);
  const int result = RunSmallDialog(form);
  // Read before the result is tested, so the tab is remembered after Cancel too.
  PreferencesTab = form.ActiveTab();
  if (result != QDialog::Accepted) {
    client_->update();
    return;
  }
  section.GraphOptions = form.Options();
  section.GraphFonts = form.Fonts();
  UpdatePreferences();
}

}  // namespace fw::graph
