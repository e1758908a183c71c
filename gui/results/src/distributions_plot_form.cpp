/*
 * Shows distributions from a file as an X-Y graph and lets the user pick, swap, zoom, label, print
 * and save them. data_ holds the points and the current choice, swapped_ and subRange_ hold the
 * view, and picture_ is the last layout, which painting, hit tests and label boxes read. Toolbar,
 * menu and box handlers change data_ or the view, drop label edits that no longer fit, and then
 * call UserLayout; LayoutPicture rebuilds picture_ from that state. ReadData has to load a file
 * first: without one most handlers return at once.
 */
#include "fenwix/results_gui/distributions_plot_form.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShowEvent>
#include <QToolButton>
#include <filesystem>

#include "fenwix/graph/distrib_save.h"
#include "fenwix/graph/graph_dialogs.h"
#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/save_names.h"
#include "fenwix/graph/scatter_draw.h"
#include "fenwix/kit/qt_canvas.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/model/celltext.h"
#include "fenwix/results_gui/distributions_options_form.h"
#include "fenwix/results_gui/distributions_selection_form.h"
#include "fenwix/results_gui/paint_box_hint.h"
#include "fenwix/results_gui/range_dialog.h"
#include "window_parts.h"

namespace fw::results_gui {

namespace {

using parts::kHintDigits;
using parts::kSaveDataHelp;

constexpr int kPreferencesHelp = 4514;  // its preferences dialog
constexpr int kToolBarHeight = 30;
// Starting values for a minimum and maximum search, crossed on purpose so that the first real
// value replaces both. With no usable point they stay crossed, minimum above maximum.
constexpr float kNoMin = 3.4e38f, kNoMax = -3.4e38f;

const ResultWindowSpec kDistributionsPlotSpec{"TDistributionsPlotForm",
                                              "Distributions Plot",
                                              kDistributionsKind,
                                              "Save Distributions As",
                                              "Distributions file (*.gr)|*.gr",
                                              "gr",
                                              kPreferencesHelp};

}  // namespace

TDistributionsPlotForm::TDistributionsPlotForm(ResultWindowHost& host, QWidget* parent)
    : TResultWindow(host, kDistributionsPlotSpec, parent) {
  setWindowTitle(QStringLiteral("Distributions Plot"));
  // Adds one named entry to a menu and ties it to a slot that takes no argument, so the checked
  // state sent by triggered is dropped. The handlers are told the wanted state by their callers
  // instead.
  auto addAction = [this](QMenu* menu, const char* name, const char* caption, auto slot,
                          bool checkable = false) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  // The Axes and Distributions menus between Edit and Options.
  QAction* options = MenuBar()->actions().at(2);
  auto* axes = new QMenu(QStringLiteral("&Axes"), MenuBar());
  axes->setObjectName(QStringLiteral("Axes1"));
  MenuBar()->insertMenu(options, axes);
  addAction(axes, "DefineGraphRange1", "&Define Graph Range", [this] { RangeButtonClick(); });
  addAction(
      axes, "XvsY1", "&X vs Y", [this] { SwapClick(false); }, true);
  addAction(
      axes, "YvsX1", "&Y vs X", [this] { SwapClick(true); }, true);
  auto* dist = new QMenu(QStringLiteral("&Distributions"), MenuBar());
  dist->setObjectName(QStringLiteral("Distributions1"));
  MenuBar()->insertMenu(options, dist);
  addAction(dist, "Previous1", "Pre&vious", [this] { PreviousClick(); });
  addAction(dist, "Next1", "&Next", [this] { NextClick(); });
  // The new state comes from the toolbar button, not from the entry's own check mark. The button
  // is the one record of the state that menu and toolbar share.
  addAction(
      dist, "PlotDistributions1", "&Plot Distributions",
      [this] { PlotDistributionsClick(!Button("PlotDistributionsSpeedButton")->isChecked()); },
      true);
  addAction(dist, "SelectDistributions1", "&Select Distributions",
            [this] { SelectDistributionsClick(); });
  // Clicking a checkable entry flips its own mark, so choosing "X vs Y" while it already holds
  // would leave it unmarked. Setting both marks from swapped_ at each opening keeps them an
  // exclusive pair.
  connect(axes, &QMenu::aboutToShow, this, [this] {
    Action("XvsY1")->setChecked(!swapped_);
    Action("YvsX1")->setChecked(swapped_);
  });
  // The entries copy the buttons' state when the menu opens, so UpdateButtons need only look after
  // the toolbar.
  connect(dist, &QMenu::aboutToShow, this, [this] {
    QToolButton* plot = Button("PlotDistributionsSpeedButton");
    Action("PlotDistributions1")->setChecked(plot->isChecked());
    Action("PlotDistributions1")->setEnabled(plot->isEnabled());
    Action("Previous1")->setEnabled(Button("PreviousSpeedButton")->isEnabled());
    Action("Next1")->setEnabled(Button("NextSpeedButton")->isEnabled());
  });

  // The toolbar.
  toolBar_ = new QWidget(this);
  toolBar_->setObjectName(QStringLiteral("Panel1"));
  toolBar_->setFixedHeight(kToolBarHeight);
  auto* row = new QHBoxLayout(toolBar_);
  row->setContentsMargins(4, 2, 4, 2);
  connect(AddToolButton(toolBar_, "PrintSpeedButton", "Print", "Print", false),
          &QToolButton::clicked, this, [this] { PrintClick(); });
  xLabel_ = new QLabel(toolBar_);
  xLabel_->setObjectName(QStringLiteral("XScatterLabel"));
  row->addWidget(xLabel_);
  yLabel_ = new QLabel(toolBar_);
  yLabel_->setObjectName(QStringLiteral("YScatterLabel"));
  row->addWidget(yLabel_);
  combo_ = new QComboBox(toolBar_);
  combo_->setObjectName(QStringLiteral("YAxisComboBox"));
  combo_->setMaxVisibleItems(16);
  combo_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(combo_);
  // The activated signal comes from a user's choice only. FillBox and YAxisComboBoxChange can
  // therefore call setCurrentIndex without starting this handler again.
  connect(combo_, &QComboBox::activated, this, [this](int i) { YAxisComboBoxChange(i); });
  connect(AddToolButton(toolBar_, "PreviousSpeedButton", "<", "Previous distribution", false),
          &QToolButton::clicked, this, [this] { PreviousClick(); });
  connect(AddToolButton(toolBar_, "NextSpeedButton", ">", "Next distribution", false),
          &QToolButton::clicked, this, [this] { NextClick(); });
  QToolButton* plot =
      AddToolButton(toolBar_, "PlotDistributionsSpeedButton", "All", "Plot distributions", true);
  connect(plot, &QToolButton::clicked, this, [this](bool down) { PlotDistributionsClick(down); });
  connect(AddToolButton(toolBar_, "SelectDistributionsListSpeedButton", "Select",
                        "Select distributions", false),
          &QToolButton::clicked, this, [this] { SelectDistributionsClick(); });
  QToolButton* swap = AddToolButton(toolBar_, "SwapSpeedButton", "X/Y", "Swap XY axis", true);
  // For a checkable button clicked carries the state after the click, so down is already the
  // wanted value and not the old one.
  connect(swap, &QToolButton::clicked, this, [this](bool down) { SwapClick(down); });
  connect(AddToolButton(toolBar_, "RangeSpeedButton", "Range", "Define graph range", false),
          &QToolButton::clicked, this, [this] { RangeButtonClick(); });
  connect(AddToolButton(toolBar_, "PreferencesSpeedButton", "Preferences", "Preferences", false),
          &QToolButton::clicked, this, [this] { PreferencesClick(); });
  row->addStretch(1);
  // The cast relies on the base window's layout being a box layout. Index 0 puts the toolbar ahead
  // of what the base has already laid out.
  static_cast<QBoxLayout*>(layout())->insertWidget(0, toolBar_);
  PaintBox()->installEventFilter(this);
  // This has to come last, since it looks up the buttons by name and uses combo_.
  UpdateButtons();
}

// Finds a button by the name given to AddToolButton in the constructor. An unknown name gives
// null, and the callers use the result unchecked, so the two spellings must stay the same.
QToolButton* TDistributionsPlotForm::Button(const char* objectName) const {
  return toolBar_->findChild<QToolButton*>(QString::fromLatin1(objectName));
}

// A reference into the host's options, not a copy, so what PreferencesClick stores there is seen
// by the next call.
const model::TDistributionsPlotOptions& TDistributionsPlotForm::Options() const {
  return host_.ResultOptions().DistributionsPlotOptions;
}

// Built anew for each use, because it only borrows: it points at the host's options and fonts and
// at measurer_. Don't keep a style beyond the call it was made for. The two callbacks look up the
// user's label edits when the label is needed, so an edit needs no new style.
graph::DistributionsStyle TDistributionsPlotForm::Style() const {
  const model::TGraphOptions& g = services_.GraphOptions().GraphOptions;
  graph::DistributionsStyle style{&Options(),           &host_.ResultOptions().DistributionsFonts,
                                  &g.LegendSymbolOrder, &g.LegendColorOrder,
                                  &measurer_,           ScreenPixelsPerInch()};
  const resultcore::LabelEdits& edits = LabelChanges();
  style.LabelText = [&edits](int id, const std::string& laidOut) {
    return edits.Text(id, laidOut);
  };
  style.LabelOffset = [&edits](int id) { return edits.Offset(id); };
  return style;
}

// Collects the labels now on the screen with their boxes and texts, from picture_ and the same
// tests that decide whether a label is shown. Without a valid picture the list is empty.
std::vector<resultcore::ScreenLabel> TDistributionsPlotForm::ScreenLabels() const {
  std::vector<resultcore::ScreenLabel> out;
  if (!Loaded() || !picture_.Valid) return out;
  const graph::XYLayout& L = picture_.L;
  const graph::XYInputs& in = picture_.In;
  if (picture_.Style.GraphTitle)
    out.push_back({graph::kDistLabelTitle, graph::kDistLabelTitle, L.TitleLabel, true, in.Title});
  if (picture_.Style.AxisTitles) {
    // The first number follows the variable and the second the place. With HorizontalValue 1 the
    // horizontal title is keyed kDistLabelValueName + 1, so a title typed for that variable stays
    // with it when the axes are swapped.
    out.push_back({graph::kDistLabelValueName + picture_.HorizontalValue, graph::kDistLabelXTitle,
                   L.XTitleLabel, true, in.XTitle});
    out.push_back({graph::kDistLabelValueName + picture_.VerticalValue, graph::kDistLabelYTitle,
                   L.YTitleLabel, true, in.YTitle});
  }
  if (L.LegendShown) {
    // The frame, the title and the captions of the legend all give kDistLabelLegend as their
    // second number. The frame itself has no text.
    out.push_back({graph::kDistLabelLegend, graph::kDistLabelLegend, L.Legend, false, {}});
    out.push_back({graph::kDistLabelLegendTitle, graph::kDistLabelLegend, L.LegendTitleLabel, true,
                   in.Legend.Title});
    // Stops at the shorter of the two lists, so a caption without a box, or a box without a
    // caption, is passed over.
    for (std::size_t i = 0; i < L.LegendLabels.size() && i < in.Legend.Entries.size(); ++i)
      out.push_back({graph::kDistLabelLegendFirst + int(i), graph::kDistLabelLegend,
                     L.LegendLabels[i], true, in.Legend.Entries[i]});
  }
  const graph::DistributionsStyle style = Style();
  const std::vector<graph::DistributionPoint>& points = data_.Points();
  for (int i = 0; i < int(points.size()); ++i) {
    if (!graph::DistributionLabelShown(picture_, points[std::size_t(i)])) continue;
    // The number is the point's index: point 3 is kDistLabelPointFirst + 3. It means nothing once
    // the point list changes, which is why handlers that change the list call ForgetLabelMoves.
    const int id = graph::kDistLabelPointFirst + i;
    out.push_back({id, id, graph::DistributionLabelBox(picture_, style, data_, i), true,
                   graph::DistributionLabelText(style, data_, i)});
  }
  return out;
}

// The order of the tests matters. The title and axis titles are picked out first, then what is
// left below kDistLabelPointFirst counts as legend, and numbers from there on keep the row label
// font. A new kind of label below that limit would get the legend font unless it has its own test.
std::optional<graph::Font> TDistributionsPlotForm::LabelFont(int id) const {
  int font = graph::kDistFontRowLabels;
  if (id == graph::kDistLabelTitle)
    font = graph::kDistFontTitle;
  else if (id == graph::kDistLabelValueName || id == graph::kDistLabelValueName + 1)
    font = graph::kDistFontAxisTitles;
  else if (id < graph::kDistLabelPointFirst)
    font = graph::kDistFontLegend;
  return graph::ToCanvasFont(host_.ResultOptions().DistributionsFonts[std::size_t(font)], {});
}

std::optional<graph::Rect> TDistributionsPlotForm::PointLabelBox(int i) const {
  // The range test has to come first, as the second test already reads the point at i.
  if (i < 0 || i >= int(data_.Points().size()) ||
      !graph::DistributionLabelShown(picture_, data_.Points()[std::size_t(i)]))
    return std::nullopt;
  return graph::DistributionLabelBox(picture_, Style(), data_, i);
}

void TDistributionsPlotForm::SetToolBar() { toolBar_->setVisible(!Options().HideToolBar); }

void TDistributionsPlotForm::SetHint() {
  const model::TDistributionsPlotOptions& o = Options();
  // Clicks can label single points only when points are drawn and the option that labels them is
  // off. PaintBoxMouseUp has the same conditions, so the hint and the behaviour must change
  // together.
  const bool labelling = !o.DistributionsLabels && o.DistributionsPoints;
  MutableHints().Set(labelling ? graph::kLabelingHint : graph::kLabelPointsOnHint, o.ShowHints);
}

// A button pressed on a label belongs to the label (the frame drags it): its release
// names, toggles or lists no point.
bool TDistributionsPlotForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    const auto* e = static_cast<QMouseEvent*>(event);
    const QPoint at = e->position().toPoint();
    // The press is remembered and the release reads and clears the mark in one step, so it
    // silences one release only. Both events still go on to the base filter.
    if (event->type() == QEvent::MouseButtonPress)
      pressOnLabel_ = LabelUnder({at.x(), at.y()});
    else if (!std::exchange(pressOnLabel_, false))
      PaintBoxMouseUp(e->button(), at);
  }
  return TResultWindow::eventFilter(watched, event);
}

// A left click tells the name and values of a point. A right click on points flips their labels,
// and on an empty place it opens a list of all points to mark.
void TDistributionsPlotForm::PaintBoxMouseUp(Qt::MouseButton button, QPoint pos) {
  if (!Loaded() || !picture_.Valid) return;
  const model::TDistributionsPlotOptions& o = Options();
  if (button == Qt::RightButton && o.DistributionsLabels) return;
  // Indexes into data_.Points() for the points at this pixel. There may be several where points
  // overlap: the left button names just the first, while the right button flips each of them.
  const std::vector<int> hit =
      graph::DistributionPointsAt(picture_, data_, Style(), {pos.x(), pos.y()});
  std::vector<graph::DistributionPoint>& points = data_.MutablePoints();
  if (button == Qt::LeftButton) {
    if (hit.empty()) return;
    const graph::DistributionPoint& p = points[std::size_t(hit.front())];
    pointHint_ = gui::FromWorksheet(p.Name) + QLatin1Char('\n') +
                 QString::fromStdString(model::FormatGeneral(p.X, kHintDigits)) +
                 QStringLiteral(", ") +
                 QString::fromStdString(model::FormatGeneral(p.Y, kHintDigits));
    MutableHints().ShowNow(pointHint_.toStdString(), PaintBox()->mapToGlobal(pos));
    SetHint();  // the standing hint again once this one has gone
    return;
  }
  // Every point at the place shows or hides its label.
  if (!hit.empty()) {
    for (int i : hit) points[std::size_t(i)].LabelShown = !points[std::size_t(i)].LabelShown;
    PaintBox()->update();
    return;
  }
  // With no points drawn or none loaded there is nothing to label, so no list is opened.
  if (!o.DistributionsPoints || points.empty()) return;
  graph::TPtLabelForm::Items items;
  // The items go in the order of the points, so that mark i coming back belongs to point i.
  for (const graph::DistributionPoint& p : points) items.emplace_back(p.Name, p.LabelShown);
  graph::TPtLabelForm form(items, {}, "Sequence", "", this);
  if (services_.RunDialog(form) != QDialog::Accepted) return;
  const std::vector<bool> marks = form.Marks(0);
  for (std::size_t i = 0; i < points.size() && i < marks.size(); ++i)
    points[i].LabelShown = marks[i];
  PaintBox()->update();
}

// Every showing sets the graph up afresh from the window's file.
void TDistributionsPlotForm::showEvent(QShowEvent* event) {
  // The toolbar, the view state and FileRead are set before the base handler runs, so it starts
  // from a window with nothing left over from the last showing.
  SetToolBar();
  NewGraphSetup();
  setProperty("FileRead", false);
  TResultWindow::showEvent(event);
}

// A graph set up anew, at a showing or for another file: axes unswapped, no user range.
void TDistributionsPlotForm::NewGraphSetup() {
  Button("SwapSpeedButton")->setChecked(false);
  // Must agree with the button cleared above, because SetAxisLabels and the layout read swapped_
  // and not the button.
  swapped_ = false;
  TurnOffSubRange();
  // Forgetting the last message lets the same one appear again for a new graph. Otherwise
  // LayoutPicture would take it for a repeat and stay silent.
  lastMessage_.clear();
}

void TDistributionsPlotForm::closeEvent(QCloseEvent* event) {
  // The points, the picture laid out from them and the box are emptied together, so no paint or
  // click can use a picture whose points are gone. UpdateButtons comes after, to see the emptied
  // state.
  data_.Clear();
  picture_ = {};
  combo_->clear();
  UpdateButtons();
  TResultWindow::closeEvent(event);
}

// Loads a file and brings the controls in line with it. Only the unsupported case shows a message
// here; other failures just return false. A failure still refills the box and refreshes the
// buttons, so they match what data_ holds after the attempt.
bool TDistributionsPlotForm::ReadData(const std::string& file) {
  NewGraphSetup();
  switch (data_.Load(file)) {
    case graph::DistributionsLoad::Ok:
      break;
    case graph::DistributionsLoad::NotSupported:
      services_.ShowError(gr::notSupportedMessage(file));
      [[fallthrough]];
    default:
      FillBox();
      UpdateButtons();
      return false;
  }
  FillBox();
  // Whether all are plotted comes from data_ after the load, so the button follows it and not its
  // own earlier state.
  Button("PlotDistributionsSpeedButton")->setChecked(data_.PlotAll());
  SetAxisLabels();
  UpdateButtons();
  SetHint();
  return true;
}

// Each item gets one row in the same order, so a row number in the box can be handed straight to
// Choose and Current can be used as a row. With no items the box stays without a current row.
void TDistributionsPlotForm::FillBox() {
  combo_->clear();
  for (const graph::DistributionItem& item : data_.Items())
    combo_->addItem(gui::FromWorksheet(item.Name));
  if (!data_.Items().empty()) combo_->setCurrentIndex(data_.Current());
}

// The labels stay in place and only their letters change, since the first belongs to the
// horizontal variable and the second to the box after it. For a title "Dose" they read "X: Dose"
// and "Y:", and when swapped "Y: Dose" and "X:".
void TDistributionsPlotForm::SetAxisLabels() {
  const QString h = gui::FromWorksheet(data_.HorizontalTitle());
  xLabel_->setText((swapped_ ? QStringLiteral("Y: ") : QStringLiteral("X: ")) + h);
  yLabel_->setText(swapped_ ? QStringLiteral("X:") : QStringLiteral("Y:"));
}

// The box serves only while one distribution is shown.
void TDistributionsPlotForm::UpdateButtons() {
  const bool loaded = data_.Loaded() && !data_.Items().empty();
  const bool box = loaded && !data_.PlotAll();
  combo_->setEnabled(box);
  // With three distributions, Current 0 leaves only Next enabled, 1 enables both and 2 leaves only
  // Previous.
  Button("PreviousSpeedButton")->setEnabled(box && data_.Current() > 0);
  Button("NextSpeedButton")
      ->setEnabled(box && data_.Current() < static_cast<int>(data_.Items().size()) - 1);
  // These two stay enabled while all are plotted, or the user could not get back to a single
  // distribution.
  Button("PlotDistributionsSpeedButton")->setEnabled(loaded);
  Button("SelectDistributionsListSpeedButton")->setEnabled(loaded);
  Button("PrintSpeedButton")->setEnabled(services_.PrinterPresent());
}

void TDistributionsPlotForm::TurnOffSubRange() { subRange_ = false; }

// A layout the user asked for shows why nothing is plotted; a resize does not ask again.
void TDistributionsPlotForm::UserLayout() {
  // The flag is up only during Relayout, where LayoutPicture reads it.
  userAction_ = true;
  Relayout();
  userAction_ = false;
}

// Rebuilds picture_ from the data and view state. An empty message means the graph could be laid
// out, and it clears lastMessage_ so that a later failure is reported afresh.
void TDistributionsPlotForm::LayoutPicture(int width, int height) {
  picture_ = graph::LayoutDistributions(data_, services_.Kit().Range, subRange_, swapped_, width,
                                        height, Style());
  if (picture_.Message.empty()) {
    lastMessage_.clear();
    return;
  }
  // If a graph stays empty for the same reason through five resizes, the message appears once. A
  // different reason, or a layout the user asked for, shows it again.
  if (picture_.Message != lastMessage_ || userAction_) {
    lastMessage_ = picture_.Message;
    services_.ShowError(picture_.Message);
  }
}

// Draws the layout already in picture_ and does not lay out again, so picture_ must be up to date
// for the canvas.
void TDistributionsPlotForm::PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) {
  graph::DrawDistributions(canvas, data_, picture_, Style(), blackAndWhite, Printing());
}

// While nothing could be laid out there is no picture area, so the base window's rectangle stands
// in.
graph::Rect TDistributionsPlotForm::PictureRect() const {
  return picture_.Valid ? picture_.Picture() : TResultWindow::PictureRect();
}

bool TDistributionsPlotForm::SaveBW() const { return Options().SaveBW; }
bool TDistributionsPlotForm::CopyBW() const { return Options().CopyBW; }
bool TDistributionsPlotForm::PrintBW() const { return Options().PrintBW; }
graph::GraphBackground TDistributionsPlotForm::Background() const {
  const int c = Options().GraphColor;
  // The stored number is checked before the cast: 2 stays 2, while -1 or 7 becomes 0, so the enum
  // gets no value outside 0 to 3.
  return static_cast<graph::GraphBackground>(c >= 0 && c <= 3 ? c : 0);
}

void TDistributionsPlotForm::YAxisComboBoxChange(int index) {
  if (!data_.Loaded()) return;
  if (!data_.Choose(index)) {
    combo_->setCurrentIndex(data_.Current());  // a separator: the last choice stays
    return;
  }
  // Needed for the Previous and Next buttons, which come here without having moved the box.
  combo_->setCurrentIndex(data_.Current());
  // The user's range was set for the distribution shown before. It has to be off before
  // UserLayout, or the new one would be cut to the old limits.
  TurnOffSubRange();
  ForgetLabelMoves(graph::kDistLabelPointFirst);  // the labels back at their points
  UpdateButtons();
  UserLayout();
}

void TDistributionsPlotForm::PreviousClick() {
  // An enabled box means that one distribution is shown, the only state with a previous one. The
  // step then takes the same path as a choice in the box.
  if (combo_->isEnabled()) YAxisComboBoxChange(data_.Previous());
}

void TDistributionsPlotForm::NextClick() {
  if (combo_->isEnabled()) YAxisComboBoxChange(data_.Next());
}

void TDistributionsPlotForm::PlotDistributionsClick(bool down) {
  if (!data_.Loaded()) return;
  // The menu entry calls this without having touched the button, so it is set here. Calling
  // setChecked sends no clicked signal, so this does not run twice.
  Button("PlotDistributionsSpeedButton")->setChecked(down);
  TurnOffSubRange();
  data_.SetPlotAll(down);
  // Has to follow SetPlotAll and come before the layout: the point list is now another one, and
  // the old label edits are keyed by index.
  ForgetPointAndLegendLabels();
  UpdateButtons();
  UserLayout();
}

void TDistributionsPlotForm::SelectDistributionsClick() {
  if (!data_.Loaded()) return;
  text::SheetTexts names;
  for (const graph::DistributionItem& item : data_.Items()) names.push_back(item.Name);
  // The vertical title as the graph shows it, typed there or not.
  const int yName = graph::kDistLabelValueName + 1;
  // The dialog gets the names in item order, so the indexes it takes in and gives back are those
  // of data_.Items().
  TSpeciesListForm form(services_, names, data_.Selected(),
                        LabelChanges().Text(yName, data_.AxisTitles[1]), this);
  if (services_.RunDialog(form) != QDialog::Accepted) return;
  data_.SetSelection(form.Selected(), form.VerticalAxisTitle());
  // The title from the dialog is now in data_. A text typed on the graph earlier would otherwise
  // still cover it.
  ForgetLabelText(yName);
  ForgetPointAndLegendLabels();
  Button("PlotDistributionsSpeedButton")->setEnabled(true);
  // UpdateButtons enables this button but never presses it, so the pressed state has to be set
  // here.
  Button("PlotDistributionsSpeedButton")->setChecked(true);
  TurnOffSubRange();
  UpdateButtons();
  UserLayout();
}

// A new point list and legend: the points' labels and the legend's captions are made anew.
void TDistributionsPlotForm::ForgetPointAndLegendLabels() {
  // Captions and points are numbered by position. An edit of the third caption would otherwise
  // land on whatever distribution comes third in the new legend.
  ForgetLabelText(graph::kDistLabelLegendTitle);
  ForgetLabelTexts(graph::kDistLabelLegendFirst);
  ForgetLabelMoves(graph::kDistLabelPointFirst);
}

// Sets the state and doesn't flip it, so the button and both menu entries can share it, and
// choosing "Y vs X" twice leaves the axes swapped. The labels change even with no file loaded;
// only the layout needs one.
void TDistributionsPlotForm::SwapClick(bool down) {
  Button("SwapSpeedButton")->setChecked(down);
  swapped_ = down;
  SetAxisLabels();
  if (Loaded()) UserLayout();
}

// The range dialog over the shown values: the data range of every non-missing point,
// row 1 the horizontal variable, row 2 the vertical one.
void TDistributionsPlotForm::RangeButtonClick() {
  if (!data_.Loaded()) return;
  // Slot 0 is a point's X and slot 1 its Y. Unswapped, h is 0 and v is 1; swapped, they change
  // places.
  const int h = swapped_ ? 1 : 0, v = 1 - h;
  graph::RangeGrid grid;
  float lo[2] = {kNoMin, kNoMin}, hi[2] = {kNoMax, kNoMax};
  for (const graph::DistributionPoint& p : data_.Points()) {
    // The values of a missing point are no data and would stretch the range.
    if (p.Missing) continue;
    const float values[2] = {p.X, p.Y};
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], values[k]);
      hi[k] = std::max(hi[k], values[k]);
    }
  }
  // The names as display text: the vertical title is the user's own.
  const std::string names[2] = {
      text::toUtf8(data_.HorizontalTitle()),
      data_.PlotAll() || data_.Items().empty()
          ? data_.AxisTitles[1]
          : text::toUtf8(data_.Items()[static_cast<std::size_t>(data_.Current())].Name)};
  // Rows follow the screen and slots follow the variables. For points (1, 10) and (3, 20) with the
  // axes swapped, the first row gets slot 1 with 10 to 20 and the second slot 0 with 1 to 3.
  for (int row = 0; row < 2; ++row) {
    const int slot = row == 0 ? h : v;
    grid.Rows[std::size_t(row)].Name = names[slot];
    grid.Rows[std::size_t(row)].DataMin = lo[slot];
    grid.Rows[std::size_t(row)].DataMax = hi[slot];
    grid.Slots[std::size_t(row)] = slot;
  }
  TRangeDialog form(services_, grid, services_.Kit().Range, subRange_, "TZoomDForm", this);
  if (services_.RunDialog(form) != QDialog::Accepted) return;
  // Only the on/off switch is taken over here. The limits that LayoutPicture uses are those in
  // Kit().Range, the object handed to the dialog.
  subRange_ = form.SubRange();
  UserLayout();
}

void TDistributionsPlotForm::PreferencesClick() {
  model::AllGraphOptions& o = host_.ResultOptions();
  TDistributionsOptionsForm form(o.DistributionsPlotOptions, o.DistributionsFonts, data_.PlotAll(),
                                 services_, page_, this);
  const int result = services_.RunDialog(form);
  // Kept after Cancel too, so the dialog opens next time on the page where it was left.
  page_ = form.Page();
  if (result == QDialog::Accepted) {
    o.DistributionsPlotOptions = form.Options();
    o.DistributionsFonts = form.Fonts();
    // "Label points" on: the labels the user showed or hid one by one are forgotten.
    if (o.DistributionsPlotOptions.DistributionsLabels)
      for (graph::DistributionPoint& p : data_.MutablePoints()) p.LabelShown = false;
    SetToolBar();
    SetHint();
  }
  // Runs after Cancel as well, and as a user's layout it shows again why a graph is empty.
  if (Loaded()) UserLayout();
}

// The copy is marked to reopen on the distribution shown now.
void TDistributionsPlotForm::SaveFileAsClick() {
  if (!Loaded()) return;
  const std::filesystem::path current(host_.DataFile(kDistributionsKind));
  graph::OptionFileRequest r;
  r.Title = kDistributionsPlotSpec.saveTitle;
  r.Filter = kDistributionsPlotSpec.saveFilter;
  r.DefaultExt = kDistributionsPlotSpec.saveExt;
  r.HelpContext = kSaveDataHelp;
  r.FileName = current.filename().string();
  r.Folder = current.parent_path().string();
  const std::optional<std::string> file = graph::AskSaveFile(services_, r);
  if (!file) return;
  // The file on disk is copied first and only the copy is marked, so the one opened before stays
  // as it was. A cancelled choice or a failed copy ends here with the window still on its old
  // file.
  if (!host_.CopyFile(current.string(), *file)) return;
  // The index is passed as a 16-bit number. If the mark can't be written, the copy stays on disk
  // but the window does not move to it.
  if (!graph::SetDistribDisplay(*file, static_cast<std::int16_t>(data_.Current()))) {
    services_.ShowError("Could not access " + *file);
    return;
  }
  // Only now, with the copy complete and marked, does the window work on the new file. The caption
  // is set after that.
  host_.SetDataFile(kDistributionsKind, *file);
  SetCaption();
}

}  // namespace fw::results_gui
