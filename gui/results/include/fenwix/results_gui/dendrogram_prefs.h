// What the preferences dialogs of the one-way and two-way dendrogram windows share: the
// group coding's check boxes in the "Groups" box with "Symbols and Colors" and
// "Legend Orientation", the other check boxes in the "Show" box, the background, the
// rules that tie the legend's controls to the coding, and the line weights of the
// scales, ticks, trees and legend frame.
#pragma once

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <functional>

#include "fenwix/results_gui/preferences_kit.h"

namespace fw::results_gui::dendrogram_prefs {

using O = model::TDendrogramOptions;

// The group coding's check boxes; they end every table of the dialogs' check boxes.
inline constexpr auto kGroupChecks = std::to_array<FlagCheck<O>>({
    {"SymbolCode", "Symbol code categories", &O::SymbolCode},
    {"ColorCode", "Color code categories", &O::ColorCode},
    {"ShowLegend", "Show legend", nullptr, &model::TLegendOptions::ShowLegend},
    {"ShowLegendFrame", "Show legend frame", nullptr, &model::TLegendOptions::ShowLegendFrame},
});

// The "Show" box's check boxes followed by the group coding's.
template <std::size_t N>
constexpr std::array<FlagCheck<O>, N + kGroupChecks.size()> WithGroupChecks(
    const std::array<FlagCheck<O>, N>& show) {
  std::array<FlagCheck<O>, N + kGroupChecks.size()> all{};
  for (std::size_t i = 0; i < N; ++i) all[i] = show[i];
  for (std::size_t i = 0; i < kGroupChecks.size(); ++i) all[N + i] = kGroupChecks[i];
  return all;
}

// The line weights both dialogs show first, with their captions.
inline constexpr auto kWeights =
    std::to_array<std::uint16_t O::*>({&O::ScaleLine, &O::WeightTicks, &O::TreeLines});
inline constexpr std::size_t kLegendFrameWeight = kWeights.size();
void LoadWeights(PickerButton* const* weights, const O& o);
void StoreWeights(PickerButton* const* weights, O& o);

struct FormatControls {
  QPushButton* SymbolsAndColors = nullptr;
  QButtonGroup* Orientation = nullptr;
  QWidget* OrientationBox = nullptr;
  QButtonGroup* Background = nullptr;
};

// The Format page: the "Show" box with the table's first check boxes, the "Groups" box
// with the group coding's, "Symbols and Colors" below the two codings and "Legend
// Orientation", and "Background Color" below the "Show" box. `clicked` runs after each
// click of a check box, `symbolsAndColors` on the button.
template <std::size_t N, class F>
FormatControls MakeFormatPage(TPreferencesDialog& dialog, CheckBoxes<O, N>& checks,
                              const std::array<FlagCheck<O>, N>& specs, F clicked,
                              std::function<void()> symbolsAndColors) {
  static_assert(N >= kGroupChecks.size());
  QWidget* page = dialog.FormatPage();
  auto* grid = new QGridLayout(page);
  auto* show = new QGroupBox(QStringLiteral("Show"), page);
  auto* groups = new QGroupBox(QStringLiteral("Groups"), page);
  groups->setObjectName(QStringLiteral("Groups"));
  new QVBoxLayout(show);
  auto* gl = new QVBoxLayout(groups);
  std::array<QWidget*, N> boxes{};
  for (std::size_t i = 0; i < N; ++i) boxes[i] = i < N - kGroupChecks.size() ? show : groups;
  checks.Make(specs, boxes, &dialog, clicked);
  FormatControls c;
  c.SymbolsAndColors = new QPushButton(QStringLiteral("Symbols and Colors"), groups);
  c.SymbolsAndColors->setObjectName(QStringLiteral("SymbolsAndColors"));
  c.SymbolsAndColors->setAutoDefault(false);
  gl->insertWidget(2, c.SymbolsAndColors);
  QObject::connect(c.SymbolsAndColors, &QPushButton::clicked, &dialog, [symbolsAndColors] {
    if (symbolsAndColors) symbolsAndColors();
  });
  c.Orientation = AddRadioGroup(groups, nullptr, 0, 0, "Legend Orientation",
                                {"Vertical", "Horizontal"}, "LegendOrientation");
  c.OrientationBox = qobject_cast<QWidget*>(c.Orientation->parent());
  gl->addWidget(c.OrientationBox);
  c.Background = AddRadioGroup(page, grid, 1, 0, "Background Color",
                               {"White", "Gray", "Black", "Navy"}, "BackgroundColor");
  grid->addWidget(show, 0, 0);
  grid->addWidget(groups, 0, 1, 2, 1);
  return c;
}

// The legend's controls follow the coding: "Show legend" and "Symbols and Colors" only
// with a coding; the frame's check boxes (and `transparent`) only when `framed` or the
// group legend shows. True when the group legend shows.
template <std::size_t N>
bool GroupRules(const CheckBoxes<O, N>& checks, QPushButton* symbolsAndColors,
                QCheckBox* transparent, bool framed) {
  constexpr std::size_t first = N - kGroupChecks.size();
  const bool coding = checks[first]->isChecked() || checks[first + 1]->isChecked();
  checks[first + 2]->setEnabled(coding);
  symbolsAndColors->setEnabled(coding);
  const bool legend = coding && checks[first + 2]->isChecked();
  checks[first + 3]->setEnabled(legend || framed);
  transparent->setEnabled(legend || framed);
  return legend;
}

}  // namespace fw::results_gui::dendrogram_prefs
