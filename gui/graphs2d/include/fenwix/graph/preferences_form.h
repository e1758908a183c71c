// "Preferences" of the 2-D ordination graph: the graph options and the eight graph
// fonts on three tabs (Format, Styles, Fonts), with defaults per tab or for all.
// The values live in the controls until OK; OK checks Flexibility (1..100) and the
// standard deviation (0..3), refusing to close on a bad value, and only then gives
// the new options and fonts. Nothing is written to disk here.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/model/graph_options.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace fw::graph {

inline constexpr const char* kSameSymbolsMsg = "Row and column symbols are the same";

// What the dialog needs to know of the window and the matrices.
struct PreferencesContext {
  bool SecondOpen = false;          // "Row Labels From" and the joint-plot arrowheads
  bool ColumnPointsAllowed = true;  // a Graph Col file, no side plots, no translated vectors
  text::SheetText RowLabel;         // the main matrix's row and column entity names
  text::SheetText ColLabel;
  text::SheetText SecondColLabel;
  int Tab = 0;  // the tab shown first
  // The font dialog: the chosen font, or none when cancelled; TrueType fonts only when asked.
  std::function<std::optional<model::TGraphFont>(const model::TGraphFont&, bool trueTypeOnly)>
      ChooseFont;
};

class TGraphOptionsForm : public QDialog {
 public:
  TGraphOptionsForm(const model::TGraphOptions& options,
                    const std::array<model::TGraphFont, 8>& fonts, PreferencesContext context,
                    DialogAsk ask, QWidget* parent = nullptr);

  void accept() override;  // the checks, then Options() and Fonts() take the controls' values
  const model::TGraphOptions& Options() const { return options_; }
  const std::array<model::TGraphFont, 8>& Fonts() const { return fonts_; }
  int ActiveTab() const;

  void FormatTabDefaults();
  void StylesTabDefaults();
  void FontsTabDefaults();
  void TabDefaultsButtonClick();
  void AllDefaultsButtonClick();
  void ApplyEnablingRules();
  // A value of the Styles tab (symbol, colour, weight or arrowhead code) by its button's name.
  int StyleValue(const char* button) const;
  void SetStyleValue(const char* button, int value);  // as a picker's choice does

  QTabWidget* PreferencesPageControl = nullptr;
  QLineEdit* FlexibilityEdit = nullptr;
  QLineEdit* StdDevEdit = nullptr;
  QPushButton* TabDefaultsButton = nullptr;
  QPushButton* AllDefaultsButton = nullptr;

 private:
  void GetOptions(const model::TGraphOptions& o);
  void SetFormat(const model::TGraphOptions& o, bool onlyEnabledColumns);
  void SetStyles(const model::TGraphOptions& o);
  void UpdateFonts();
  void DrawPreview(const char* button);
  QCheckBox* check(const char* name) const;

  model::TGraphOptions options_;
  std::array<model::TGraphFont, 8> fonts_;
  std::array<model::TGraphFont, 8> tempFonts_;
  PreferencesContext context_;
  DialogAsk ask_;
  std::vector<QRadioButton*> background_, labelsFrom_, frameType_, tickType_;
  std::array<QLabel*, 8> fontLabels_{};
};

}  // namespace fw::graph
