// Small pieces that several result windows and their preference forms share.
#pragma once

#include "fenwix/model/window_sections.h"

namespace fw::results_gui::parts {

// The legend's part of every graph's options record.
using LegendOpts = model::TLegendOptions;

// Help context of the Save Data dialog.
constexpr int kSaveDataHelp = 4553;
// Significant digits of the coordinates in a point's hint.
constexpr int kHintDigits = 5;
// The curve forms' error when no curve is checked.
constexpr const char* kNothingToPlot = "Nothing to plot. Please check one of the Curves To Plot.";

}  // namespace fw::results_gui::parts
