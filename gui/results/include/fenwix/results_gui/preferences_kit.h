// What every preferences dialog of the result windows is built from: the dialog with
// its three pages ("Format", "Styles", "Fonts"), its five buttons and its key rules,
// the page remembered by the window, the picker buttons with their previews and the
// pop-ups they open (the line weights list, the colour grid, the symbol grid), and the
// font rows of the Fonts page.
//
// Keys: Enter anywhere stores and closes the dialog as OK (an open pop-up first
// stores its value); Esc in an open pop-up closes only the pop-up and keeps the old
// value; Esc elsewhere closes the dialog as Cancel. Values reach the caller only on OK.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/model/prefs_io.h"
#include "fenwix/model/window_sections.h"

class QButtonGroup;
class QGridLayout;
class QLabel;
class QTabWidget;
class QVBoxLayout;

namespace fw::results_gui {

enum class PickerKind { Weight, Color, Symbol };

// A check box of a Format page (object name, caption) bound to a flag of the options
// record O or of its legend sub-record.
template <class O>
struct FlagCheck {
  const char* name;
  const char* caption;
  bool O::*field = nullptr;
  bool model::TLegendOptions::*legendField = nullptr;
};
template <class O>
bool& FlagOf(O& o, const FlagCheck<O>& c) {
  return c.field ? o.*(c.field) : o.Legend.*(c.legendField);
}
template <class O>
bool FlagOf(const O& o, const FlagCheck<O>& c) {
  return c.field ? o.*(c.field) : o.Legend.*(c.legendField);
}

// The background chosen in a "Background Color" group (ids 0..3), white when none is.
graph::GraphBackground ChosenBackgroundOf(const QButtonGroup* group);

// A group box `title` of radio buttons, one per item with the ids 0, 1, ..., placed in
// `grid` at (row, column); the group that holds them.
QButtonGroup* AddRadioGroup(QWidget* owner, QGridLayout* grid, int row, int column,
                            const char* title, std::initializer_list<const char*> items);

class TPreferencesDialog;

// A button that shows a value (a weight 1..9, a colour code 0..31 or a symbol code
// shape x 32 + size) in its preview and opens the dialog's pop-up for it.
class PickerButton final : public QPushButton {
 public:
  PickerButton(TPreferencesDialog& dialog, PickerKind kind, int value, QWidget* parent);
  PickerKind Kind() const { return kind_; }
  int Value() const { return value_; }
  void SetValue(int value);
  void UpdatePreview();

 private:
  TPreferencesDialog& dialog_;
  PickerKind kind_;
  int value_;
};

// The pop-up of a picker: a grid of cells, one of them selected.
class PickerPopup final : public QWidget {
 public:
  PickerPopup(TPreferencesDialog& dialog, PickerKind kind, QWidget* parent);
  PickerKind Kind() const { return kind_; }
  int Selected() const { return selected_; }  // the value the selected cell stands for
  void Select(int value);
  void Close(bool store);

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int Columns() const;
  int Rows() const;
  int CellWidth() const;
  int CellHeight() const;
  int ValueAt(int column, int row) const;
  void CellOf(int value, int& column, int& row) const;

  TPreferencesDialog& dialog_;
  PickerKind kind_;
  int selected_ = 0;
  bool closing_ = false;
};

class TPreferencesDialog : public QDialog {
 public:
  enum Page : int { kFormat = 0, kStyles = 1, kFonts = 2 };

  // `page`: the page shown when the window's dialog was last closed.
  TPreferencesDialog(graph::GraphWindowHost& services, int helpContext, int page,
                     QWidget* parent = nullptr);

  // The page active when the dialog closed, for the window to remember.
  int Page() const { return page_; }
  QTabWidget* Pages() const { return pages_; }
  QWidget* FormatPage() const { return format_; }
  QWidget* StylesPage() const { return styles_; }
  QWidget* FontsPage() const { return fonts_; }
  PickerPopup* OpenPopup() const;
  PickerPopup* Popup(PickerKind kind) const;

  // Opens the pop-up for a picker next to it, with its value selected.
  void OpenPicker(PickerButton& button);
  // The pop-up closed: with `store`, its value goes to the picker that opened it.
  void PopupClosed(PickerPopup& popup, bool store);
  void HidePopups();
  // Every picker of the dialog, in the order made.
  const std::vector<PickerButton*>& Pickers() const { return pickers_; }
  void AddPicker(PickerButton* button) { pickers_.push_back(button); }

  // The background chosen in the dialog, for the colour codes 30 and 31.
  virtual graph::GraphBackground ChosenBackground() const { return graph::GraphBackground::White; }
  void done(int result) override;

 protected:
  // A row of the Fonts page per font: the button and the sample "<name> Size: <size>".
  void AddFontRows(const std::vector<std::string>& captions);
  std::vector<model::TGraphFont> fontsWorking_;
  void UpdateFonts();

  virtual void FormatTabDefaults() = 0;
  virtual void StylesTabDefaults() = 0;
  virtual void FontsTabDefaults() = 0;
  // The checks on OK; false keeps the dialog open.
  virtual bool CheckOptions() { return true; }
  // Stores every control into the working record (on OK, after the checks).
  virtual void StoreOptions() = 0;

  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

  graph::GraphWindowHost& services_;

 private:
  QTabWidget* pages_ = nullptr;
  QWidget* format_ = nullptr;
  QWidget* styles_ = nullptr;
  QWidget* fonts_ = nullptr;
  std::array<PickerPopup*, 3> popups_{};
  PickerButton* editing_ = nullptr;
  std::vector<PickerButton*> pickers_;
  std::vector<QLabel*> fontSamples_;
  int helpContext_;
  int page_;
};

}  // namespace fw::results_gui
