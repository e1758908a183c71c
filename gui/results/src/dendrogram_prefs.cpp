/*
 * Copies line weights between an options record and its picker buttons; the legend frame's weight
 * lies in the record's Legend part, so it is handled outside the loop in both directions.
 */
#include "fenwix/results_gui/dendrogram_prefs.h"

namespace fw::results_gui::dendrogram_prefs {

void LoadWeights(PickerButton* const* weights, const O& o) {
  for (std::size_t i = 0; i < kWeights.size(); ++i) weights[i]->SetValue(o.*kWeights[i]);
  weights[kLegendFrameWeight]->SetValue(o.Legend.WeightLegendFrame);
}

void StoreWeights(PickerButton* const* weights, O& o) {
  for (std::size_t i = 0; i < kWeights.size(); ++i)
    o.*kWeights[i] = static_cast<std::uint16_t>(weights[i]->Value());
  o.Legend.WeightLegendFrame = static_cast<std::uint16_t>(weights[kLegendFrameWeight]->Value());
}

}  // namespace fw::results_gui::dendrogram_prefs
