/*
 * Runs the result window of a scatterplot matrix, from the record of its variables to the painted
 * picture. ReadData completes record_, LayoutPicture turns it into laidOut_ and, with the user's
 * label offsets applied, into layout_, and PaintAndDraw draws layout_. Layout and drawing both
 * read the flags xJitter_ and yJitter_, which the toolbar and the Axes menu set before they call
 * Relayout. Options and fonts stay in the host's result options and are fetched afresh on each
 * use, so a change stored there shows at the next layout.
 */
#include "fenwix/results_gui/scatter_matrix_form.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QToolButton>

#include "fenwix/graph/graph_state.h"
#include "fenwix/graph/scatter_layout.h"
#include "fenwix/results_gui/scatter_matrix_options_form.h"

namespace fw::results_gui {

namespace {

constexpr int kScatterMatrixHelp = 3;
constexpr int kHowToUseHelp = 7503;  // this window's page on using help

const ResultWindowSpec kScatterMatrixSpec{
    "TScatterMatrixForm", "Scatterplot Matrix", -1, "", "", "", kScatterMatrixHelp};

}  // namespace

TScatterMatrixForm::TScatterMatrixForm(ResultWindowHost& host, QWidget* parent)
    : TResultWindow(host, kScatterMatrixSpec, parent) {
  setWindowTitle(QStringLiteral("Scatterplot Matrix"));
  // Draws from rng_ through this, so the function must not outlive the window. Results lie from 0
  // up to, but not including, 1.
  uniform_ = [this] { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); };
  // The matrix has no data file of its own.
  for (const char* name : {"OpenGraph", "SaveFileAs"}) Action(name)->setVisible(false);
  QAction* howTo = Action("HowToUseHelp1");
  // Cuts the handlers this window already has on the action; otherwise one click would run the
  // earlier handler as well as the new one.
  howTo->disconnect(this);
  connect(howTo, &QAction::triggered, this, [this] { services_.ShowHelp(kHowToUseHelp); });

  // The Axes menu between Edit and Options.
  QMenu* axes = new QMenu(QStringLiteral("&Axes"), MenuBar());
  axes->setObjectName(QStringLiteral("Axes1"));
  // at(2) needs at least three entries in the menu bar, so the standard menus must exist by now.
  MenuBar()->insertMenu(MenuBar()->actions().at(2), axes);
  for (int tag : {0, 1}) {
    QAction* a = axes->addAction(tag == 0 ? QStringLiteral("X Axis &Jittering")
                                          : QStringLiteral("Y Axis J&ittering"));
    a->setObjectName(tag == 0 ? QStringLiteral("XJitter1") : QStringLiteral("YJitter1"));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, tag] { JitterClick(tag); });
  }
  // The toolbar buttons change the flags without touching these actions, so the check marks are
  // brought up to date each time the menu opens.
  connect(axes, &QMenu::aboutToShow, this, [this] {
    Action("XJitter1")->setChecked(xJitter_);
    Action("YJitter1")->setChecked(yJitter_);
  });

  // The toolbar: print, the two jitter toggles, preferences.
  toolBar_ = new QWidget(this);
  toolBar_->setObjectName(QStringLiteral("Panel1"));
  toolBar_->setFixedHeight(30);
  auto* row = new QHBoxLayout(toolBar_);
  row->setContentsMargins(4, 2, 4, 2);
  connect(AddToolButton(toolBar_, "PrintSpeedButton", "Print", "Print", false),
          &QToolButton::clicked, this, [this] { PrintClick(); });
  xButton_ = AddToolButton(toolBar_, "XJitterSpeedButton", "X", "X jittering", true);
  yButton_ = AddToolButton(toolBar_, "YJitterSpeedButton", "Y", "Y jittering", true);
  // A checkable button has already toggled when clicked arrives, so isChecked gives the new state.
  connect(xButton_, &QToolButton::clicked, this, [this] {
    xJitter_ = xButton_->isChecked();
    Relayout();
  });
  connect(yButton_, &QToolButton::clicked, this, [this] {
    yJitter_ = yButton_->isChecked();
    Relayout();
  });
  connect(AddToolButton(toolBar_, "PreferencesSpeedButton", "Preferences", "Preferences", false),
          &QToolButton::clicked, this, [this] { PreferencesClick(); });
  row->addStretch(1);
  static_cast<QBoxLayout*>(layout())->insertWidget(0, toolBar_);
}

const model::TScatterMatrixOptions& TScatterMatrixForm::Options() const {
  return host_.ResultOptions().ScatterMatrixOptions;
}

graph::ScatterMatrixStyle TScatterMatrixForm::Style() const {
  // The style points into the host's options and fonts and refers to the label edits, so it is
  // meant for immediate use and not for keeping.
  graph::ScatterMatrixStyle style{&Options(), &host_.ResultOptions().ScatterMatrixFonts, &measurer_,
                                  ScreenPixelsPerInch()};
  const resultcore::LabelEdits& edits = LabelChanges();
  style.TypedText = [&edits](int id) { return edits.Typed(id); };
  return style;
}

void TScatterMatrixForm::LabelMoved() {
  const resultcore::LabelEdits& edits = LabelChanges();
  // Starts from laidOut_, the unmoved picture, because offsets count from there. Applied to
  // layout_, an offset of 5 followed by one of 8 would move a label by 13 instead of 8.
  layout_ = graph::MoveScatterMatrixLabels(laidOut_, [&edits](int id) { return edits.Offset(id); });
  PaintBox()->update();
}

std::vector<resultcore::ScreenLabel> TScatterMatrixForm::ScreenLabels() const {
  std::vector<resultcore::ScreenLabel> out;
  if (!Loaded() || !layout_.Valid) return out;
  if (layout_.TitleShown)
    out.push_back({graph::kMatrixLabelTitle, graph::kMatrixLabelTitle, layout_.Title.Box, true,
                   graph::ShownText(layout_.Title)});
  // Ids follow the order of Names: the third name gets kMatrixLabelNameFirst + 2.
  for (std::size_t n = 0; n < layout_.Names.size(); ++n) {
    const int id = graph::kMatrixLabelNameFirst + static_cast<int>(n);
    out.push_back({id, id, layout_.Names[n].Box, true, graph::ShownText(layout_.Names[n])});
  }
  return out;
}

std::optional<graph::Font> TScatterMatrixForm::LabelFont(int id) const {
  const int font =
      id == graph::kMatrixLabelTitle ? graph::kMatrixFontTitle : graph::kMatrixFontLabels;
  return graph::ToCanvasFont(host_.ResultOptions().ScatterMatrixFonts[std::size_t(font)], {});
}

void TScatterMatrixForm::SetToolBar() { toolBar_->setVisible(!Options().HideToolBar); }

void TScatterMatrixForm::JitterClick(int tag) {
  QToolButton* b = tag == 0 ? xButton_ : yButton_;
  // setChecked does not emit clicked, so the button's own handler stays quiet and the picture is
  // laid out just once, below.
  b->setChecked(!b->isChecked());
  xJitter_ = xButton_->isChecked();
  yJitter_ = yButton_->isChecked();
  Relayout();
}

// Every showing starts unjittered from the record the setup dialog filled.
void TScatterMatrixForm::showEvent(QShowEvent* event) {
  SetToolBar();
  toolBar_->findChild<QToolButton*>(QStringLiteral("PrintSpeedButton"))
      ->setEnabled(services_.PrinterPresent());
  // The flags are cleared along with the buttons, because setChecked alone would not reach them.
  // All of this precedes the base class's showEvent, which therefore starts from the reset state.
  xButton_->setChecked(false);
  yButton_->setChecked(false);
  xJitter_ = yJitter_ = false;
  setProperty("FileRead", false);
  TResultWindow::showEvent(event);
}

void TScatterMatrixForm::closeEvent(QCloseEvent* event) {
  graph::ClearScatterMatrix(record_);
  services_.Kit().FreeMatrixData();
  laidOut_ = layout_ = {};
  TResultWindow::closeEvent(event);
}

bool TScatterMatrixForm::ReadData(const std::string&) {
  // Clearing both layouts first means that a failed read leaves no earlier picture behind.
  laidOut_ = layout_ = {};
  if (record_.Count < graph::kScatterMatrixMinVariables) return false;
  if (!graph::ReadScatterMatrix(record_, services_.Kit())) return false;
  title_ = text::toUtf8(services_.RunDescription());
  return true;
}

void TScatterMatrixForm::LayoutPicture(int width, int height) {
  // The untouched result is kept beside the moved one, so that LabelMoved can repeat the second
  // step alone, without drawing new jitter.
  laidOut_ = graph::LayoutScatterMatrix(record_, width, height, Style(), title_, xJitter_, yJitter_,
                                        uniform_);
  const resultcore::LabelEdits& edits = LabelChanges();
  layout_ = graph::MoveScatterMatrixLabels(laidOut_, [&edits](int id) { return edits.Offset(id); });
}

void TScatterMatrixForm::PaintAndDraw(graph::Canvas& canvas, bool blackAndWhite) {
  graph::DrawScatterMatrix(canvas, record_, layout_, Style(), xJitter_, yJitter_, blackAndWhite,
                           Printing());
}

bool TScatterMatrixForm::SaveBW() const { return Options().SaveBW; }
bool TScatterMatrixForm::CopyBW() const { return Options().CopyBW; }
bool TScatterMatrixForm::PrintBW() const { return Options().PrintBW; }
graph::GraphBackground TScatterMatrixForm::Background() const {
  // Values outside 0 to 3 fall back to 0, so both 7 and -1 give the first background.
  const int c = Options().GraphColor;
  return static_cast<graph::GraphBackground>(c >= 0 && c <= 3 ? c : 0);
}

void TScatterMatrixForm::PreferencesClick() {
  model::AllGraphOptions& o = host_.ResultOptions();
  TScatterMatrixOptionsForm form(o.ScatterMatrixOptions, o.ScatterMatrixFonts, services_, page_,
                                 this);
  const int result = services_.RunDialog(form);
  // The page is remembered even after Cancel, so the dialog reopens where the user left it.
  // Options and fonts are taken over only on OK.
  page_ = form.Page();
  if (result != QDialog::Accepted) return;
  o.ScatterMatrixOptions = form.Options();
  o.ScatterMatrixFonts = form.Fonts();
  SetToolBar();
  if (Loaded()) Relayout();
}

}  // namespace fw::results_gui
