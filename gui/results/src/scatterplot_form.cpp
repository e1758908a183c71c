// The scatterplot window and the dominance curves plot.
#include "fenwix/results_gui/scatterplot_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <span>

#include "fenwix/formats/charset.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/grouping.h"
#include "fenwix/graph/scatter_draw.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/celltext.h"
#include "fenwix/model/inputchecks.h"
#include "fenwix/model/paths.h"
#include "fenwix/results_gui/paint_box_hint.h"
#include "fenwix/results_gui/range_dialog.h"
#include "fenwix/results_gui/scatterplot_options_form.h"
#include "fenwix/workfiles.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

using parts::kHintDigits;

constexpr int kToolbarHeight = 30;
constexpr int kScatterHelp = 2;
constexpr int kDominanceHelp = 16;
constexpr int kScatterSaveGraphHelp = 5520;  // its Save Graph As dialog
constexpr int kSeparator = -1;               // the item data of the separator between two matrices
// Qt::UserRole itself holds the item's source, set through addItem, so the name needs a role of
// its own.
constexpr int kNameRole = Qt::UserRole + 1;  // a variable's name as its matrix holds it
constexpr int kComboLetters = 10;            // room for a variable name of 8 characters and more

// The window has no data file of its own.
const ResultWindowSpec kScatterplotSpec{"TScatterplotForm", kScatterplotCaption, -1, "", "", "",
                                        kScatterHelp};

// A point's value in the hint: the general format of the program's numbers, ASCII.
text::SheetText general(float v) {
  return text::SheetText::fromBytes(model::FormatGeneral(v, kHintDigits));
}

}  // namespace

TScatterplotForm::TScatterplotForm(ResultWindowHost& host, QWidget* parent)
    : TResultWindow(host, kScatterplotSpec, parent) {
  setWindowTitle(QString::fromLatin1(kScatterplotCaption));
  for (const char* name : {"OpenGraph", "SaveFileAs"}) Action(name)->setVisible(false);
  BuildToolbar();
  SetSaveGraphHelp(kScatterSaveGraphHelp);
  // The Axes and Groups menus stand before Options.
  QAction* options = MenuBar()->actions().value(2);
  auto* axes = new QMenu(QStringLiteral("&Axes"), this);
  axes->setObjectName(QStringLiteral("Axes1"));
  // Menu entries share this helper, which also names each action so that it can be found by object
  // name.
  auto add = [this](QMenu* menu, const char* name, const char* caption, auto slot) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(axes, "DefineGraphRange", "&Define Graph Range", [this] { RangeButtonClick(); });
  axes->addSeparator();
  QAction* xj = add(axes, "XAxisJittering", "X Axis &Jittering", [this] {
    // toggle does not emit clicked, so the button's handler does not run and has to be called
    // here.
    XJitteringSpeedButton->toggle();
    XYJitteringSpeedButtonClick();
  });
  QAction* yj = add(axes, "YAxisJittering", "Y Axis J&ittering", [this] {
    YJitteringSpeedButton->toggle();
    XYJitteringSpeedButtonClick();
  });
  axes->addSeparator();
  QAction* xy = add(axes, "XvsY", "&X vs Y", [this] {
    // The two entries set a fixed state instead of toggling, so choosing the one already in force
    // leaves the axes as they are.
    SwapAxisSpeedButton->setChecked(false);
    SwapSpeedBtnClick();
  });
  QAction* yx = add(axes, "YvsX", "&Y vs X", [this] {
    SwapAxisSpeedButton->setChecked(true);
    SwapSpeedBtnClick();
  });
  for (QAction* a : {xj, yj, xy, yx}) a->setCheckable(true);
  // The toolbar buttons hold the swap and jitter state. The check marks are copied from them at
  // each opening, because a click on the toolbar does not reach the menu.
  connect(axes, &QMenu::aboutToShow, this, [this, xj, yj, xy, yx] {
    xy->setChecked(!SwapAxisSpeedButton->isChecked());
    yx->setChecked(SwapAxisSpeedButton->isChecked());
    xj->setChecked(XJitteringSpeedButton->isChecked());
    yj->setChecked(YJitteringSpeedButton->isChecked());
  });
  groups_ = new QMenu(QStringLiteral("Grou&ps"), this);
  groups_->setObjectName(QStringLiteral("Groups1"));
  QAction* select =
      add(groups_, "SelectGroup1", "&Select Grouping Variable", [this] { SelectGroup1Click(); });
  connect(groups_, &QMenu::aboutToShow, this,
          [this, select] { select->setEnabled(Options().SymbolCode || Options().ColorCode); });
  // Both menus are inserted before the same action, so Axes, inserted first, stands left of
  // Groups. Were there no third entry, options would be null and Qt would append the menus at the
  // end.
  MenuBar()->insertMenu(options, axes);
  MenuBar()->insertMenu(options, groups_);
  // Lets eventFilter see the paint box's mouse events before the paint box handles them.
  PaintBox()->installEventFilter(this);
}

int TScatterplotForm::HelpContext() const { return dominance_ ? kDominanceHelp : kScatterHelp; }

void TScatterplotForm::BuildToolbar() {
  toolbar_ = new QWidget(this);
  toolbar_->setObjectName(QStringLiteral("ToolBar"));
  toolbar_->setFixedHeight(kToolbarHeight);
  auto* row = new QHBoxLayout(toolbar_);
  row->setContentsMargins(4, 0, 4, 0);
  PreferencesSpeedButton =
      AddToolButton(toolbar_, "PreferencesSpeedButton", "Prefs", "Preferences", false);
  auto* print = AddToolButton(toolbar_, "PrintSpeedButton", "Print", "Print", false);
  RangeSpeedButton =
      AddToolButton(toolbar_, "RangeSpeedButton", "Range", "Define graph range", false);
  XJitteringSpeedButton =
      AddToolButton(toolbar_, "XJitteringSpeedButton", "X~", "X jittering", true);
  YJitteringSpeedButton =
      AddToolButton(toolbar_, "YJitteringSpeedButton", "Y~", "Y jittering", true);
  SwapAxisSpeedButton =
      AddToolButton(toolbar_, "SwapAxisSpeedButton", "X\u21C4Y", "Swap XY axis", true);
  connect(PreferencesSpeedButton, &QToolButton::clicked, this, [this] { PreferencesClick(); });
  connect(print, &QToolButton::clicked, this, [this] { PrintClick(); });
  connect(RangeSpeedButton, &QToolButton::clicked, this, [this] { RangeButtonClick(); });
  connect(XJitteringSpeedButton, &QToolButton::clicked, this,
          [this] { XYJitteringSpeedButtonClick(); });
  connect(YJitteringSpeedButton, &QToolButton::clicked, this,
          [this] { XYJitteringSpeedButtonClick(); });
  connect(SwapAxisSpeedButton, &QToolButton::clicked, this, [this] { SwapSpeedBtnClick(); });

  // Builds one axis's label, step buttons and variable list. Slot 0 is X and slot 1 is Y, and this
  // numbering runs through StepAxis, XYAxisComboBoxChange and lastItem_.
  const auto axisGroup = [&](int slot, QLabel*& label, QComboBox*& box, const char* boxName) {
    row->addSpacing(12);
    label = new QLabel(slot == 0 ? QStringLiteral("X:") : QStringLiteral("Y:"), toolbar_);
    row->addWidget(label);
    auto* prev = AddToolButton(toolbar_, slot == 0 ? "PreviousXSpeedBtn" : "PreviousYSpeedBtn",
                               "\u25C0", "Previous axis", false);
    box = new QComboBox(toolbar_);
    box->setObjectName(QString::fromLatin1(boxName));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(kComboLetters);
    row->addWidget(box);
    auto* next = AddToolButton(toolbar_, slot == 0 ? "NextXSpeedBtn" : "NextYSpeedBtn", "\u25B6",
                               "Next axis", false);
    // The buttons lie in pairs, previous before next: X has 0 and 1, Y has 2 and 3. UpdateButtons
    // relies on the same order.
    stepButtons_[std::size_t(2 * slot)] = prev;
    stepButtons_[std::size_t(2 * slot + 1)] = next;
    connect(prev, &QToolButton::clicked, this, [this, slot] { StepAxis(slot, -1); });
    connect(next, &QToolButton::clicked, this, [this, slot] { StepAxis(slot, +1); });
    // activated is emitted for the user's choices only. Code that calls setCurrentIndex has to
    // call the handler itself, as StepAxis does.
    connect(box, &QComboBox::activated, this, [this, slot] { XYAxisComboBoxChange(slot); });
  };
  axisGroup(0, xLabel_, XAxisComboBox, "XAxisComboBox");
  axisGroup(1, yLabel_, YAxisComboBox, "YAxisComboBox");
  row->addStretch(1);
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, toolbar_);
}

const model::TScatterplotOptions& TScatterplotForm::Options() const {
  return host_.ResultOptions().ScatterplotOptions;
}
model::TScatterplotOptions& TScatterplotForm::MutableOptions() {
  return host_.ResultOptions().ScatterplotOptions;
}

void TScatterplotForm::SetDominanceMode(bool dominance) {
  dominance_ = dominance;
  // The mode is written back to the property because showEvent takes it from there at the next
  // opening.
  setProperty("DominanceMode", dominance);
  setWindowTitle(QString::fromLatin1(dominance ? kDominanceCaption : kScatterplotCaption));
}

bool TScatterplotForm::SaveBW() const { return Options().SaveBW; }
bool TScatterplotForm::CopyBW() const { return Options().CopyBW; }
bool TScatterplotForm::PrintBW() const { return Options().PrintBW; }
graph::GraphBackground TScatterplotForm::Background() const {
  return resultcore::ScatterBackground(Options());
}

// The opener says the mode through the property "DominanceMode"; every opening reads
// the variables afresh.
void TScatterplotForm::showEvent(QShowEvent* event) {
  // The mode must be set before the base class handles the event, since reading the variables
  // depends on dominance_.
  SetDominanceMode(property("DominanceMode").toBool());
  setProperty("FileRead", false);
  TResultWindow::showEvent(event);
  // Applied a second time so that the mode's caption stands whatever the base class did to the
  // title.
  SetDominanceMode(dominance_);
}

// Closing lets go of the grouping lists and the matrix data that the points were read from.
void TScatterplotForm::closeEvent(QCloseEvent* event) {
  FreeGrouping();
  legend_ = {};
  TResultWindow::closeEvent(event);
}

// Activation: the toolbar's buttons up, no user range, the lists and points loaded.
bool TScatterplotForm::ReadData(const std::string&) {
  // The working message stays up during the reading and is taken down again before this method
  // returns.
  services_.WorkingMsg(true);
  toolbar_->setVisible(!Options().HideToolBar);
  // Printing needs a printer, from the toolbar as from the File menu.
  toolbar_->findChild<QToolButton*>(QStringLiteral("PrintSpeedButton"))
      ->setEnabled(services_.PrinterPresent());
  subRange_ = false;
  // setChecked does not emit clicked, so no handler runs here; the view's own swap and jitter
  // state is reset separately below.
  for (QToolButton* b : {SwapAxisSpeedButton, XJitteringSpeedButton, YJitteringSpeedButton})
    b->setChecked(false);
  xLabel_->setText(QStringLiteral("X:"));
  yLabel_->setText(QStringLiteral("Y:"));
  view_.Clear();
  view_.SetSwapped(false);
  view_.SetJitter(false, false);
  // A given seed_ makes the jitter repeatable. Without one the seed is the clock's tick count cut
  // to 32 bits, so it differs from one opening to the next.
  view_.SetSeed(seed_ ? *seed_
                      : static_cast<std::uint32_t>(
                            std::chrono::steady_clock::now().time_since_epoch().count()));
  legend_ = {};
  graph::GraphKit& kit = services_.Kit();
  kit.FreeGroupingLists();  // built afresh for the points read below
  domin_ = {};
  if (dominance_) {
    const resultcore::DominanceRead r = resultcore::ReadDominanceSheet(
        services_.WorkingFolder() + files::kDominance, domin_, model::AvailableMemory());
    if (r == resultcore::DominanceRead::NotEnoughMemory) {
      // The working message goes down before the error is shown. The opening then continues, and
      // the steps below cope with having no points.
      services_.WorkingMsg(false);
      services_.ShowError(resultcore::kNotEnoughMemoryMsg);
    }
  }
  // The lists come first, because ReadScatterPoints reads the variables that are selected in them.
  LoadVariableLists();
  if (ReadScatterPoints()) {
    // Starts from the first grouping variable, which stays chosen if the remembered name is not
    // found below.
    kit.GroupVariable = 0;
    groups_->menuAction()->setVisible(!dominance_);
    if (!dominance_) {
      kit.MakeGroupingVariableList();
      // The variable is remembered by name and not by index, since another matrix may hold it at
      // another place. The comparison uses the name's stored bytes, as SelectGroup1Click saved
      // them.
      const std::string& wanted = host_.ResultOptions().ScatterplotGroupVariable;
      if (kit.GroupingVariables)
        for (std::size_t i = 0; i < kit.GroupingVariables->size(); ++i)
          if ((*kit.GroupingVariables)[i].Name.bytes() == wanted) kit.GroupVariable = int(i);
    }
    groups_->setEnabled(!dominance_ && kit.GroupingVariables.has_value());
    CheckLabelsAssigned();
    // Needs kit.GroupVariable settled above, and so does LoadRowLabels when the labels are group
    // numbers.
    MakeColorList();
    LoadRowLabels();
  }
  // Runs even if no points could be read, so the buttons and the hint fit the lists as they are.
  // The method reports success in that case too; later steps test view_.Loaded() for themselves.
  UpdateButtons();
  SetHint();
  services_.WorkingMsg(false);
  return true;
}

void TScatterplotForm::LoadVariableLists() {
  // Refills both variable lists and picks the pair shown first. Each item carries its source, 0
  // for the main matrix or the dominance sheet and 1 for the second matrix, and ReadVariable uses
  // that to find the values.
  for (QComboBox* b : {XAxisComboBox, YAxisComboBox}) b->clear();
  graph::GraphKit& kit = services_.Kit();
  const std::optional<graph::MatrixHeader> main = kit.OpenMatrix(graph::MatrixWhich::Main);
  const std::optional<graph::MatrixHeader> second = kit.OpenMatrix(graph::MatrixWhich::Second);
  text::SheetTexts first;  // the main matrix's columns, or the dominance sheet's
  bool bothTakePart = false, secondFits = false;
  if (dominance_) {
    first = text::sheetTexts(domin_.ColNames);
    // The second matrix can be plotted against the sheet only if it has one row for each row of
    // the sheet, since the points pair the values row by row.
    secondFits = second && second->NumRows == domin_.Rows && second->NumCols > 0;
    bothTakePart = secondFits;
  } else {
    if (main) first = main->ColNames;
    // Matrices of as many rows; an absent main matrix goes with any second one.
    const bool compatible = second && (!main || second->NumRows == main->NumRows);
    // Having columns matters only for listing the second matrix. bothTakePart may be true without
    // any, and the choice of the Y item below covers that by comparing names.
    secondFits = compatible && second->NumCols > 0;
    bothTakePart = main.has_value() && compatible;
  }
  const auto append = [](QComboBox* box, const text::SheetTexts& names, int source) {
    if (names.empty()) return;
    // The separator goes in only when something already stands in the box, so a single group of
    // names gets none.
    if (box->count() > 0) box->addItem(QString::fromUtf8(kVariableSeparator), kSeparator);
    for (const text::SheetText& n : names) {
      box->addItem(gui::FromWorksheet(n), source);
      // The name's own bytes find its column again, whatever its letters.
      box->setItemData(box->count() - 1, QByteArray::fromStdString(n.bytes()), kNameRole);
    }
  };
  // The two boxes list the sources in opposite order: Y starts with the main variables and X with
  // those of the second matrix. With both present, the first X and the first Y come from different
  // sources.
  append(YAxisComboBox, first, 0);
  if (secondFits) append(YAxisComboBox, second->ColNames, 1);
  if (secondFits) append(XAxisComboBox, second->ColNames, 1);
  append(XAxisComboBox, first, 0);

  lastItem_ = {0, 0};
  if (XAxisComboBox->count() > 0) XAxisComboBox->setCurrentIndex(0);
  // Picks the Y item so that the two axes differ where they can. With one matrix of A and B, X
  // shows A and Y shows B, item 1. With two matrices the first items are taken, unless they bear
  // the same name. A single item leaves no choice but 0.
  int y = 1;
  if (YAxisComboBox->count() == 1 || XAxisComboBox->count() == 0)
    y = 0;
  else if (bothTakePart)
    y = XAxisComboBox->itemText(0) != YAxisComboBox->itemText(0) ? 0 : 1;
  if (YAxisComboBox->count() > 0) YAxisComboBox->setCurrentIndex(y);
}

bool TScatterplotForm::ReadVariable(const QComboBox* box, int item, std::vector<float>& values,
                                    text::SheetTexts* names) {
  // An empty box has the current index -1, which is refused here before any item data is read.
  if (item < 0 || item >= box->count()) return false;
  const int source = box->itemData(item).toInt();
  const std::string name = box->itemData(item, kNameRole).toByteArray().toStdString();
  values.clear();
  // In dominance mode only source 0 is redirected to the sheet; source 1 still means the second
  // matrix and takes the path below.
  if (dominance_ && source == 0) {
    // The first column of that name is taken, so of two columns with equal names the later one is
    // not reached.
    const auto it = std::find(domin_.ColNames.begin(), domin_.ColNames.end(), name);
    if (it == domin_.ColNames.end()) return false;
    const std::size_t c = std::size_t(it - domin_.ColNames.begin());
    // Indexing is unchecked: each row of the sheet must have a value for each name in ColNames.
    for (const std::vector<float>& r : domin_.Values) values.push_back(r[c]);
    if (names) *names = text::sheetTexts(domin_.RowNames);
    return true;
  }
  // Turns away the separator, whose data is -1, before the number is cast to a matrix.
  if (source != 0 && source != 1) return false;
  graph::GraphKit& kit = services_.Kit();
  const auto which = static_cast<graph::MatrixWhich>(source);
  const std::optional<graph::MatrixHeader> h = kit.OpenMatrix(which);
  if (!h) return false;
  const auto it =
      std::find(h->ColNames.begin(), h->ColNames.end(), text::SheetText::fromBytes(name));
  // The data must be loaded before the loop below, because kit.MatrixData serves both matrices and
  // may still hold the other one.
  if (it == h->ColNames.end() || !kit.LoadMatrixData(which)) return false;
  const int column = int(it - h->ColNames.begin());
  for (int i = 0; i < h->NumRows; ++i)
    values.push_back(graph::CellValue(kit.MatrixData, i, column));
  if (names) {
    const graph::MatrixFacts facts = services_.Matrix(source);
    // Sized to the number of rows first, so absent or too few row names leave empty names and the
    // list still matches the values in length.
    names->assign(std::size_t(h->NumRows), text::SheetText());
    if (facts.RowNames)
      for (std::size_t i = 0; i < names->size() && i < facts.RowNames->size(); ++i)
        (*names)[i] = (*facts.RowNames)[i];
  }
  return true;
}

bool TScatterplotForm::ReadScatterPoints() {
  std::vector<float> x, y;
  text::SheetTexts names;
  // The points take their names from the X variable's source; Y adds only values, hence the
  // nullptr. If either variable cannot be read, the view's points are not replaced.
  if (!ReadVariable(XAxisComboBox, XAxisComboBox->currentIndex(), x, &names)) return false;
  if (!ReadVariable(YAxisComboBox, YAxisComboBox->currentIndex(), y, nullptr)) return false;
  view_.SetPoints(names, x, y, XAxisComboBox->currentText().toStdString(),
                  YAxisComboBox->currentText().toStdString());
  services_.Kit().PointCount[0] = int(view_.Points().size());
  return view_.Loaded();
}

text::SheetText TScatterplotForm::PointEntity() const {
  // A dominance point stands for a column of the main matrix, so the column entity names it.
  // Otherwise a point is a row, named by the main matrix or, if that is not open, by the second.
  if (dominance_) return services_.Matrix(0).ColEntity;
  const graph::MatrixFacts main = services_.Matrix(0);
  return main.Open ? main.RowEntity : services_.Matrix(1).RowEntity;
}

// Labels for every point when "Label Points" is on, unless there are too many: then the
// user may turn labelling off.
void TScatterplotForm::CheckLabelsAssigned() {
  // Starts with the labels off and turns them on only at the end, so every early return leaves
  // them off.
  view_.SetLabelsAssigned(false);
  if (!view_.Loaded() || !Options().LabelPointsRow) return;
  const int n = int(view_.Points().size());
  if (n > graph::kMaxLabels) {
    // Yes clears the setting in the host's stored options, not only for this picture. With either
    // answer the labels stay off for now.
    if (services_.Ask(graph::Question::InformationYesNo,
                      graph::LabelLimitQuestion(text::toUtf8(PointEntity()), n)))
      MutableOptions().LabelPointsRow = false;
    return;
  }
  view_.SetLabelsAssigned(true);
}

void TScatterplotForm::SetKitStyles() {
  // Begins with the general graph options and then overrides those settings that the scatterplot
  // has for itself.
  graph::PointStyleOptions s = graph::PointStylesOf(services_.GraphOptions().GraphOptions);
  const model::TScatterplotOptions& o = Options();
  s.ColorCode = o.ColorCode;
  s.SymbolCode = o.SymbolCode;
  s.SymbolsRow = o.SymbolsRow;
  s.ColorSymbolsRow = o.ColorSymbolsRow;
  s.GraphColor = resultcore::ScatterBackground(o);
  services_.Kit().Styles = s;
}

void TScatterplotForm::MakeColorList() {
  graph::GraphKit& kit = services_.Kit();
  const model::TScatterplotOptions& o = Options();
  // Returning here keeps the present colour list and legend. When the user switches both codings
  // off, PreferencesClick drops them itself.
  if (dominance_ || !(o.ColorCode || o.SymbolCode) || !kit.GroupingVariables ||
      kit.GroupingVariables->empty() || !kit.LoadMatrixData(graph::MatrixWhich::Second))
    return;
  kit.FreeColorList();
  legend_ = {};
  // Brings an index left over from another matrix into range: 5 with three variables becomes 2.
  const int g = std::clamp(kit.GroupVariable, 0, int(kit.GroupingVariables->size()) - 1);
  const graph::GroupingVariable& v = (*kit.GroupingVariables)[std::size_t(g)];
  // A code single precision cannot hold would be another group's: no coding.
  const std::optional<std::string> refusal = kit.GroupCodeRefusal(v);
  const std::optional<graph::CategoryList> list =
      refusal ? std::nullopt
              : graph::MakeCategoryList(kit.MatrixData, v.Column, kit.MatrixDataRows);
  if (!list) {
    // Two causes end here: a code that was refused, or more categories than the limit allows. The
    // old list and legend are gone by now, so the plot appears uncoded.
    services_.ShowError(refusal.value_or(model::CategoryLimitMsg(v.Name)));
    return;
  }
  kit.ColorList = list->ColorList;
  legend_.Present = true;
  legend_.Title = v.Name;
  // Entries and FirstRows are filled side by side, so the same index in both belongs to the same
  // category.
  for (const graph::Category& c : list->Categories) {
    legend_.Entries.push_back(graph::CategoryCaption(c.Value));
    legend_.FirstRows.push_back(c.FirstRow);
  }
}

// "Labels From": the points' names, the second matrix's row names or the group numbers,
// each only where the source has one entry per point.
void TScatterplotForm::LoadRowLabels() {
  // Clears the captions first, so each return below leaves the points without captions from
  // another source. Texts typed for point labels go too, as they belonged to the old captions; the
  // edits of titles and legend stay.
  view_.SetCaptions({});
  ForgetLabelTexts(resultcore::kScatterLabelPointFirst);
  const int from = Options().LabelsFrom;
  if (dominance_ || from == 0 || !view_.Loaded()) return;
  graph::GraphKit& kit = services_.Kit();
  text::SheetTexts names;
  for (const resultcore::ScatterPoint& p : view_.Points()) names.push_back(p.Name);
  const graph::MatrixFacts second = services_.Matrix(1);
  int column = -1;
  std::span<const graph::MatrixRow> rows;
  // Only group numbers need matrix data. For the other sources the column stays -1 and the rows
  // stay empty.
  if (from == 2) {
    if (!kit.GroupingVariables || kit.GroupingVariables->empty() ||
        !kit.LoadMatrixData(graph::MatrixWhich::Second))
      return;
    const int g = std::clamp(kit.GroupVariable, 0, int(kit.GroupingVariables->size()) - 1);
    const graph::GroupingVariable& v = (*kit.GroupingVariables)[std::size_t(g)];
    // A code single precision cannot hold labels no point; the colour coding names it,
    // or, without coding, the labels do.
    if (const std::optional<std::string> refusal = kit.GroupCodeRefusal(v)) {
      if (!(Options().ColorCode || Options().SymbolCode)) services_.ShowError(*refusal);
      return;
    }
    column = v.Column;
    // The span looks into the kit's data without copying it, so nothing may reload that data
    // before RowLabelTexts has run.
    rows = kit.MatrixData;
  }
  const std::optional<text::SheetTexts> texts = graph::RowLabelTexts(
      from, names, second.RowNames ? &*second.RowNames : nullptr, rows, column);
  if (texts) view_.SetCaptions(*texts);
}

void TScatterplotForm::UpdateButtons() {
  const QComboBox* boxes[] = {XAxisComboBox, YAxisComboBox};
  for (int k = 0; k < 2; ++k) {
    // With 5 items and index 4 only the previous button is enabled. An empty list has index -1 and
    // disables both.
    const int i = boxes[k]->currentIndex(), n = boxes[k]->count();
    stepButtons_[std::size_t(2 * k)]->setEnabled(i > 0);
    stepButtons_[std::size_t(2 * k + 1)]->setEnabled(i >= 0 && i < n - 1);
  }
  // The percentages come from the options, so this method has to run again after the preferences
  // change.
  XJitteringSpeedButton->setToolTip(
      QStringLiteral("%1% X jittering").arg(Options().XJitteringPercent));
  YJitteringSpeedButton->setToolTip(
      QStringLiteral("%1% Y jittering").arg(Options().YJitteringPercent));
}

void TScatterplotForm::LayoutPicture(int width, int height) {
  if (!view_.Loaded()) return;
  // A label being dragged moves alone: the points keep their places and their jitter.
  if (Dragging() && view_.Ready() && !nothing_) {
    view_.MoveLabels(LabelChanges());
    return;
  }
  // Written before each full layout, since the kit belongs to the services and takes its styles
  // from more than this window's options.
  SetKitStyles();
  model::AllGraphOptions& o = host_.ResultOptions();
  // The paint box lies below the toolbar already.
  const resultcore::ScatterplotStyle style{
      &o.ScatterplotOptions, &o.ScatterplotFonts, &measurer_, ScreenPixelsPerInch(), 0,
      &LabelChanges()};
  const std::string message = view_.Layout(width, height, style, services_.Kit().Range, subRange_,
                                           legend_, text::toUtf8(services_.RunDescription()));
  // An empty message means success. While nothing_ is set, PaintAndDraw draws nothing, the mouse
  // handler ignores clicks and PictureRect falls back to the base class.
  nothing_ = !message.empty();
  if (nothing_) {
    // Asks for the repaint before the error appears, so that the earlier picture does not stay on
    // screen.
    PaintBox()->update();
    services_.ShowError(message);
  }
}

std::optional<graph::Font> TScatterplotForm::LabelFont(int id) const {
  // Point labels are the default. The title and the axis titles are matched by their ids, and what
  // remains below kScatterLabelPointFirst belongs to the legend.
  int font = resultcore::kScatterPointLabels;
  if (id == resultcore::kScatterLabelTitle)
    font = resultcore::kScatterTitle;
  else if (id == resultcore::kScatterLabelXTitle || id == resultcore::kScatterLabelYTitle)
    font = resultcore::kScatterAxisTitles;
  else if (id < resultcore::kScatterLabelPointFirst)
    font = resultcore::kScatterLegend;
  return graph::ToCanvasFont(host_.ResultOptions().ScatterplotFonts[std::size_t(font)], {});
}

// Pictures hold the plot and its legend with a margin, wherever the window puts them.
graph::Rect TScatterplotForm::PictureRect() const {
  return view_.Ready() && !nothing_ ? view_.GetLayout().PictureRect()
                                    : TResultWindow::PictureRect();
}

void TScatterplotForm::PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) {
  if (nothing_ || !view_.Ready()) return;
  // The picture's coordinates start at the plot's place in the paint box.
  const graph::Mapping kept = canvas.mapping();
  graph::Mapping shifted = kept;
  const graph::Rect& box = view_.GetLayout().Box;
  // Lowering the window origin moves the picture right and down. With box.left at 40, the plot's x
  // of 0 lands 40 units to the right.
  shifted.windowOrg.x -= box.left;
  shifted.windowOrg.y -= box.top;
  canvas.setMapping(shifted);
  view_.PaintAndDraw(canvas, blackAndWhite, Printing(), services_.Kit(), legend_);
  // Puts the caller's mapping back, so that anything drawn on this canvas afterwards is not
  // shifted.
  canvas.setMapping(kept);
}

QPoint TScatterplotForm::PointOnScreen(int i) const {
  // Adds the same offset that PaintAndDraw applies, turning the plot's coordinates into those of
  // the paint box. PaintBoxMouse does the reverse.
  const graph::Point p = view_.PointPixel(i);
  const graph::Rect& box = view_.GetLayout().Box;
  return {p.x + box.left, p.y + box.top};
}

void TScatterplotForm::SwapSpeedBtnClick() {
  const bool swapped = SwapAxisSpeedButton->isChecked();
  view_.SetSwapped(swapped);
  // Swapping exchanges the captions and leaves the lists alone: the box of slot 0 keeps its
  // variable and is then labelled Y. A slot therefore names a list, not the axis on which it is
  // drawn.
  xLabel_->setText(swapped ? QStringLiteral("Y:") : QStringLiteral("X:"));
  yLabel_->setText(swapped ? QStringLiteral("X:") : QStringLiteral("Y:"));
  Relayout();
}

void TScatterplotForm::XYJitteringSpeedButtonClick() {
  view_.SetJitter(XJitteringSpeedButton->isChecked(), YJitteringSpeedButton->isChecked());
  Relayout();
}

void TScatterplotForm::RangeButtonClick() {
  if (!view_.Loaded()) return;
  const graph::RangeGrid grid = view_.RangeGridRows(XAxisComboBox->currentText().toStdString(),
                                                    YAxisComboBox->currentText().toStdString());
  TRangeDialog dialog(services_, grid, services_.Kit().Range, subRange_, "TZoomForm", this);
  // Cancel leaves the earlier choice of a partial range in force.
  if (services_.RunDialog(dialog) == QDialog::Accepted) subRange_ = dialog.SubRange();
  Relayout();
}

void TScatterplotForm::XYAxisComboBoxChange(int slot) {
  QComboBox* box = slot == 0 ? XAxisComboBox : YAxisComboBox;
  const int item = box->currentIndex();
  if (item < 0) return;
  // The separator is no variable, so the box returns to the last real choice. setCurrentIndex does
  // not emit activated, so this does not call the handler again.
  if (box->itemData(item).toInt() == kSeparator) {
    box->setCurrentIndex(lastItem_[std::size_t(slot)]);
    return;
  }
  lastItem_[std::size_t(slot)] = item;
  std::vector<float> values;
  // The new values replace one coordinate of the points already in the view, so there must be
  // exactly one for each point. Otherwise the plot keeps its old variable.
  if (!ReadVariable(box, item, values, nullptr) || values.size() != view_.Points().size()) return;
  // The range was chosen for the previous variable, so the new one starts with its full range.
  subRange_ = false;
  view_.SetSlot(slot, values, box->itemText(item).toStdString());
  // The point labels go back to their points.
  ForgetLabelMoves(resultcore::kScatterLabelPointFirst);
  UpdateButtons();
  // Reused because it applies the current swap state to the view and the captions and then lays
  // out the picture.
  SwapSpeedBtnClick();
}

void TScatterplotForm::StepAxis(int slot, int step) {
  QComboBox* box = slot == 0 ? XAxisComboBox : YAxisComboBox;
  int i = box->currentIndex() + step;
  // Steps over the separator. With A, B, separator, C, one step forward from B reaches index 2 and
  // goes on to C at 3.
  if (i >= 0 && i < box->count() && box->itemData(i).toInt() == kSeparator) i += step;
  if (i < 0 || i >= box->count()) return;
  box->setCurrentIndex(i);
  // setCurrentIndex does not emit activated, so the change has to be passed on by hand.
  XYAxisComboBoxChange(slot);
}

void TScatterplotForm::SelectGroup1Click() {
  graph::GraphKit& kit = services_.Kit();
  // While RunBusy is set the choice is refused, as it would change the kit's grouping state.
  if (kit.RunBusy || !kit.GroupingVariables || kit.GroupingVariables->empty()) return;
  text::SheetTexts names;
  // The names keep the order of GroupingVariables, so the index the dialog returns also serves as
  // GroupVariable.
  for (const graph::GroupingVariable& v : *kit.GroupingVariables) names.push_back(v.Name);
  graph::TColorGroupForm form(names, kit.GroupVariable, this);
  if (services_.RunDialog(form) != QDialog::Accepted) return;
  const int chosen = form.ItemIndex();
  if (chosen < 0 || chosen >= int(names.size())) return;
  kit.GroupVariable = chosen;
  // Saves the name's bytes, which ReadData compares at the next opening to find the variable
  // again.
  host_.ResultOptions().ScatterplotGroupVariable = names[std::size_t(chosen)].bytes();
  MakeColorList();
  // Of the label sources, only the group numbers depend on the variable just chosen.
  if (Options().LabelsFrom == 2) LoadRowLabels();
  Relayout();
}

void TScatterplotForm::PreferencesClick() {
  model::AllGraphOptions& o = host_.ResultOptions();
  // The dominance sheet is a worksheet an engine wrote: its labels are in the worksheets' set.
  ScatterplotPreferencesContext context{dominance_, text::SheetText::fromBytes(domin_.RowLabel),
                                        services_.Matrix(0).RowEntity, services_.Matrix(1).Open};
  // Copied beforehand, because the options that o refers to are overwritten on OK and the old
  // source is compared further down.
  const int labelsFrom = o.ScatterplotOptions.LabelsFrom;
  TScatterplotOptionsForm form(o.ScatterplotOptions, o.ScatterplotFonts, context, services_, page_,
                               this);
  const int result = services_.RunDialog(form);
  page_ = form.Page();
  if (result == QDialog::Accepted) {
    o.ScatterplotOptions = form.Options();
    o.ScatterplotFonts = form.Fonts();
    // With labels on for all points, the marks set on single points are dropped, so they do not
    // come back when the option is turned off later.
    if (o.ScatterplotOptions.LabelPointsRow)
      for (resultcore::ScatterPoint& p : view_.MutablePoints()) p.LabelShown = false;
    // Must follow the storing of the options: it reads them, and it may switch LabelPointsRow off
    // again if the points are too many.
    CheckLabelsAssigned();
    toolbar_->setVisible(!o.ScatterplotOptions.HideToolBar);
    if (!o.ScatterplotOptions.ColorCode && !o.ScatterplotOptions.SymbolCode) {
      services_.Kit().FreeColorList();
      legend_ = {};
    } else {
      MakeColorList();
    }
    // Done only when the source changed, because LoadRowLabels also forgets the texts typed for
    // point labels.
    if (o.ScatterplotOptions.LabelsFrom != labelsFrom) LoadRowLabels();
    UpdateButtons();
    SetHint();
  }
  Relayout();
}

bool TScatterplotForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox() && event->type() == QEvent::MouseButtonPress)
    PaintBoxMouse(static_cast<QMouseEvent*>(event));
  // The left button's release puts the standing hint back after a point's values.
  if (watched == PaintBox() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    SetHint();
  // Both kinds of event go on to the base class's filter, so handling them here does not take them
  // away from the window frame.
  return TResultWindow::eventFilter(watched, event);
}

// A left click on a point shows its name and values; a right click shows or hides its
// label while "Label Points" is off. A press on a label takes the label (the frame drags it).
void TScatterplotForm::PaintBoxMouse(QMouseEvent* event) {
  graph::GraphKit& kit = services_.Kit();
  if (kit.RunBusy || nothing_ || !view_.Ready() || !Options().PlotPointsRow) return;
  const bool right = event->button() == Qt::RightButton;
  // With labels on for all points there is nothing to show or hide singly, so a right click does
  // nothing.
  if (right && Options().LabelPointsRow) return;
  const graph::Rect& box = view_.GetLayout().Box;
  const QPoint at = event->position().toPoint();
  if (LabelUnder({at.x(), at.y()})) return;
  // LabelUnder takes the paint box's coordinates, while PointsHit takes those of the plot. With
  // box.left at 40, a click at x 100 tests x 60.
  const std::vector<int> hit = view_.PointsHit({at.x() - box.left, at.y() - box.top});
  if (right && hit.empty()) {
    LabelPointsDialog();
    return;
  }
  // Points may overlap, so one click can hit several; a right click flips the label of each.
  for (int i : hit) {
    resultcore::ScatterPoint& p = view_.MutablePoints()[std::size_t(i)];
    if (right) {
      p.LabelShown = !p.LabelShown;
    } else {
      const std::string hint = text::toUtf8(
          text::joined(p.Name, "\n", general(p.Plotted[0]), ", ", general(p.Plotted[1])));
      MutableHints().ShowNow(hint, event->globalPosition().toPoint());
    }
  }
  // A repaint is enough here: the points stay where they are, and a new layout is not asked for.
  if (right && !hit.empty()) PaintBox()->update();
}

// A right click on empty space: the "Label Points" dialog lists the points by their row
// names (whatever their labels show), those whose label shows marked; on OK the marked points show
// their labels, at most 600 of them.
void TScatterplotForm::LabelPointsDialog() {
  // One row per point, in the view's order, so that the marks returned can be matched to the
  // points by index.
  graph::TPtLabelForm::Items rows;
  for (std::size_t i = 0; i < view_.Points().size(); ++i)
    rows.emplace_back(view_.Points()[i].Name, view_.Points()[i].LabelShown);
  if (rows.empty()) return;
  const graph::MatrixFacts main = services_.Matrix(0);
  const text::SheetText rowCaption =
      dominance_ ? text::SheetText::fromBytes(domin_.RowLabel) : main.RowEntity;
  const text::SheetText colCaption =
      dominance_ ? text::SheetText::fromBytes(domin_.ColLabel) : main.ColEntity;
  graph::TPtLabelForm form(rows, {}, rowCaption, colCaption, this);
  if (services_.RunDialog(form) != QDialog::Accepted) return;
  const std::vector<bool> marks = form.Marks(0);
  const int marked = int(std::count(marks.begin(), marks.end(), true));
  // Tested before any point is changed, so a selection over the limit leaves the labels as they
  // were.
  if (marked > graph::kMaxLabels) {
    services_.ShowError(graph::LabelLimitText(text::toUtf8(PointEntity()), marked));
    return;
  }
  std::vector<resultcore::ScatterPoint>& points = view_.MutablePoints();
  // Stops at the shorter of the two lists, so neither is read beyond its end.
  for (std::size_t i = 0; i < points.size() && i < marks.size(); ++i)
    points[i].LabelShown = marks[i];
  PaintBox()->update();
}

// The paint box's hint: how to label single points, or that "Label Points" prevents it.
void TScatterplotForm::SetHint() {
  const model::TScatterplotOptions& o = Options();
  MutableHints().Set(
      o.LabelPointsRow || !o.PlotPointsRow ? graph::kLabelPointsOnHint : graph::kLabelingHint,
      o.ShowHints);
}

}  // namespace fw::results_gui
