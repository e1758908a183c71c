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

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fenwix/graph/graph_hosts.h"
#include "fenwix/graph/primitives.h"
#include "fenwix/model/prefs_io.h"
#include "fenwix/model/window_sections.h"

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollBar;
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
  if constexpr (requires { o.Legend; })
    if (!c.field) return o.Legend.*(c.legendField);
  return o.*(c.field);
}
template <class O>
bool FlagOf(const O& o, const FlagCheck<O>& c) {
  if constexpr (requires { o.Legend; })
    if (!c.field) return o.Legend.*(c.legendField);
  return o.*(c.field);
}

// The background chosen in a "Background Color" group (ids 0..3), white when none is.
graph::GraphBackground ChosenBackgroundOf(const QButtonGroup* group);

// A group box `title` of radio buttons, one per item with the ids 0, 1, ..., placed in
// `grid` at (row, column) when a grid is given; the box takes the object name `name`
// when one is given. The group that holds them.
QButtonGroup* AddRadioGroup(QWidget* owner, QGridLayout* grid, int row, int column,
                            const char* title, std::initializer_list<const char*> items,
                            const char* name = nullptr);

// A check box with its object name and caption added to the layout of `box`.
QCheckBox* NewCheckBox(QWidget* box, const char* name, const char* caption);

// The check boxes of a table of flags, each in its group box, in the table's order.
template <class O, std::size_t N>
class CheckBoxes {
 public:
  // `boxes[i]` holds check box i; `clicked` runs after each click.
  template <class F>
  void Make(const std::array<FlagCheck<O>, N>& specs, const std::array<QWidget*, N>& boxes,
            QObject* context, F clicked);
  void Load(const O& o) {
    for (std::size_t i = 0; i < N; ++i) boxes_[i]->setChecked(FlagOf(o, (*specs_)[i]));
  }
  void Store(O& o) const {
    for (std::size_t i = 0; i < N; ++i) FlagOf(o, (*specs_)[i]) = boxes_[i]->isChecked();
  }
  QCheckBox* operator[](std::size_t i) const { return boxes_[i]; }
  QCheckBox* Named(const char* name) const {
    for (std::size_t i = 0; i < N; ++i)
      if (std::string_view((*specs_)[i].name) == name) return boxes_[i];
    return nullptr;
  }

 private:
  const std::array<FlagCheck<O>, N>* specs_ = nullptr;
  std::array<QCheckBox*, N> boxes_{};
};

// Checks the button of `id`, or of `fallback` when the group has none of that id.
void ChooseRadio(QButtonGroup* group, int id, int fallback = 0);
// A scale maximum as its edit shows it (fixed notation, at most 7 significant digits,
// 8 decimals), and the value that text reads back as.
std::string ScaleMaxText(float value);
float ScaleMaxShown(float value);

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

// The pop-up of a picker: a grid of cells, one of them selected. The symbol grid shows
// 16 of its 32 columns above a horizontal scroll bar; it opens on the half that holds the
// selected symbol, and follows the selection when the arrow keys leave the columns shown.
class PickerPopup final : public QWidget {
 public:
  PickerPopup(TPreferencesDialog& dialog, PickerKind kind, QWidget* parent);
  PickerKind Kind() const { return kind_; }
  int Selected() const { return selected_; }  // the value the selected cell stands for
  void Select(int value);
  void Close(bool store);
  int FirstColumn() const { return firstColumn_; }   // the first column shown
  QScrollBar* ScrollBar() const { return scroll_; }  // the symbol grid's; null for the others

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The press is the grid's own: passed on, the dialog would take it for a click beside
  // the pop-ups and close them before the release picks the cell.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int Columns() const;
  int VisibleColumns() const;
  int Rows() const;
  int CellWidth() const;
  int CellHeight() const;
  int ValueAt(int column, int row) const;
  void CellOf(int value, int& column, int& row) const;
  void ShowColumn(int column);

  TPreferencesDialog& dialog_;
  PickerKind kind_;
  int selected_ = 0;
  int firstColumn_ = 0;
  QScrollBar* scroll_ = nullptr;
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
  // The font of row `scalableRow` (drawn turned, as a vertical title) is chosen among
  // the scalable fonts only.
  void AddFontRows(const std::vector<std::string>& captions, int scalableRow = -1);
  std::vector<model::TGraphFont> fontsWorking_;
  void UpdateFonts();
  // A group box titled `title` with one picker of `kind` per caption beside its caption;
  // the pickers are named prefix0, prefix1, ... and written to `out` in order.
  QWidget* AddPickers(QWidget* page, PickerKind kind, const char* title,
                      std::span<const char* const> captions, const char* prefix,
                      PickerButton** out);
  // The real number of a scale-maximum edit, checked to lie in [low, high]; a refusal
  // shows the range message on the Format page with the edit focused.
  bool CheckScaleEdit(QLineEdit* edit, float low, float high, float& out);
  // The working fonts as the window's array of N.
  template <std::size_t N>
  std::array<model::TGraphFont, N> WorkingFonts() const {
    std::array<model::TGraphFont, N> f{};
    for (std::size_t i = 0; i < N && i < fontsWorking_.size(); ++i) f[i] = fontsWorking_[i];
    return f;
  }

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

template <class O, std::size_t N>
template <class F>
void CheckBoxes<O, N>::Make(const std::array<FlagCheck<O>, N>& specs,
                            const std::array<QWidget*, N>& boxes, QObject* context, F clicked) {
  specs_ = &specs;
  for (std::size_t i = 0; i < N; ++i) {
    boxes_[i] = NewCheckBox(boxes[i], specs[i].name, specs[i].caption);
    QObject::connect(boxes_[i], &QCheckBox::clicked, context, clicked);
  }
}

}  // namespace fw::results_gui
