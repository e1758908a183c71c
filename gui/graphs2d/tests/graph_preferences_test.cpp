// The 2-D graph's preferences dialog: its checks on OK, its defaults, and the options
// it sets surviving a graph option file.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "fenwix/graph/preferences_form.h"
#include "fenwix/model/inputchecks.h"
#include "graph_window_fixture.h"

namespace fw::graph {
namespace {

// Most tests here act on the preferences form directly: they set widgets, call accept() or a
// button handler, then read back result(), Options() or StyleValue(). Prefs supports them by
// building the form and keeping the messages it raises. The option-file and envelope tests go
// through a whole graph window instead, where a script in host.dialogScript plays the user and
// host.answers supplies the file name. Both must be set before the click that uses them.
struct Prefs {
  // Declared before the form, whose callback appends to it: members are built in this order and
  // destroyed in reverse, so the list outlives the form.
  std::vector<std::string> messages;
  TGraphOptionsForm form;
  explicit Prefs(const model::TGraphOptions& o = {}, PreferencesContext c = {})
      : form(o, model::DefaultGraphFonts, std::move(c), [this](AskKind, const std::string& m) {
          // Every message is recorded and answered with true, whatever its kind.
          messages.push_back(m);
          return true;
        }) {
    app();
  }
  QCheckBox* check(const char* name) {
    // Gives null when no check box has that object name, so a renamed widget shows up here.
    return form.findChild<QCheckBox*>(QString::fromLatin1(name));
  }
};

TEST(GraphPreferences, OutOfRangeFlexibilityOrDeviationKeepsTheDialogOpenOnTheFormatTab) {
  struct Case {
    const char* flexibility;
    const char* deviation;
  };
  // Only one field is bad in each case, so the single expected message belongs to it. 101 is one
  // above the accepted 100, and empty text is refused as well.
  for (const Case c : {Case{"0", "2.0"}, Case{"101", "2.0"}, Case{"", "2.0"}, Case{"3", "3.5"},
                       Case{"3", ""}, Case{"3", "-1"}}) {
    app();
    Prefs p;
    // Starting from another tab makes index 0 below proof that accept() switched the page.
    p.form.PreferencesPageControl->setCurrentIndex(2);
    p.form.FlexibilityEdit->setText(QString::fromLatin1(c.flexibility));
    p.form.StdDevEdit->setText(QString::fromLatin1(c.deviation));
    p.form.accept();
    EXPECT_NE(p.form.result(), QDialog::Accepted) << c.flexibility << " " << c.deviation;
    ASSERT_EQ(p.messages.size(), 1u) << c.flexibility << " " << c.deviation;
    EXPECT_EQ(p.form.PreferencesPageControl->currentIndex(), 0);
    EXPECT_EQ(p.form.Options(), model::DefaultGraphOptions);
  }
  // A disabled edit still blocks OK; the bounds themselves pass.
  Prefs p;
  p.check("ShowQuantitativeCheckBox")->setChecked(false);
  EXPECT_FALSE(p.form.FlexibilityEdit->isEnabled());
  // Disabling a line edit stops the user's typing but not setText(), so a bad value can still get
  // in.
  p.form.FlexibilityEdit->setText(QStringLiteral("0"));
  p.form.accept();
  EXPECT_NE(p.form.result(), QDialog::Accepted);
  p.form.FlexibilityEdit->setText(QStringLiteral("100"));
  p.form.StdDevEdit->setText(QStringLiteral("3"));
  p.form.accept();
  EXPECT_EQ(p.form.result(), QDialog::Accepted);
  EXPECT_EQ(p.form.Options().Flexibility, 100);
  // The deviation is held as text, hence the comparison with a string.
  EXPECT_EQ(p.form.Options().EnvelopeStdDev, "3");
  EXPECT_FALSE(p.form.Options().ShowQuantitative);
}

TEST(GraphPreferences, PageDefaultsLeaveDisabledColumnBoxesAndOtherTabsAlone) {
  model::TGraphOptions o;
  o.PlotPointsCol = false;
  // Tick marks and the frame weight start away from their defaults, false and 2, so that a reset
  // is visible.
  o.TickMarks = true;
  o.WeightFrame = 7;
  PreferencesContext c;
  c.ColumnPointsAllowed = false;
  Prefs p(o, c);
  EXPECT_FALSE(p.check("PlotPointsColCheckBox")->isEnabled());
  EXPECT_TRUE(p.check("TickLabelsCheckBox")->isEnabled());  // follows "Tick marks"
  // The page button resets the current tab only, so the tab is chosen first; the frame weight of 7
  // must survive it.
  p.form.PreferencesPageControl->setCurrentIndex(0);
  p.form.TabDefaultsButtonClick();
  EXPECT_FALSE(p.check("PlotPointsColCheckBox")->isChecked());
  EXPECT_FALSE(p.check("TickMarksCheckBox")->isChecked());
  EXPECT_FALSE(p.check("TickLabelsCheckBox")->isEnabled());
  EXPECT_EQ(p.form.StyleValue("FrameButton"), 7);
  p.form.AllDefaultsButtonClick();
  EXPECT_EQ(p.form.StyleValue("FrameButton"), 2);
}

// The row and column boxes carry the entity names; each pair stands under what it switches.
TEST(GraphPreferences, EntityPairsStandUnderTheirLabels) {
  PreferencesContext c;
  c.RowLabel = "Plots";
  c.ColLabel = "Species";
  Prefs p({}, c);
  const struct {
    const char* box;
    const char* caption;
    const char* group;
  } cases[] = {{"LabelPointsRowCheckBox", "Plots", "Label Points"},
               {"LabelPointsColCheckBox", "Species", "Label Points"},
               {"PlotPointsRowCheckBox", "Plots", "Plot Points"},
               {"PlotPointsColCheckBox", "Species", "Plot Points"}};
  for (const auto& k : cases) {
    QCheckBox* box = p.check(k.box);
    ASSERT_NE(box, nullptr) << k.box;
    EXPECT_EQ(box->text(), k.caption);
    // The cast is null unless the direct parent is a group box, so a box moved into a nested
    // container fails here.
    auto* group = qobject_cast<QGroupBox*>(box->parentWidget());
    ASSERT_NE(group, nullptr) << k.box;
    EXPECT_EQ(group->title(), k.group);
  }
}

TEST(GraphPreferences, EqualRowAndColumnSymbolsAreReportedAndKept) {
  Prefs p;
  // The clash depends on 3 being the row symbol that the default options give.
  p.form.SetStyleValue("SymbolsColButton", 3);
  EXPECT_EQ(p.messages, std::vector<std::string>{kSameSymbolsMsg});
  EXPECT_EQ(p.form.StyleValue("SymbolsColButton"), 3);
}

// The options the dialog sets come back from the .op2 file the window saves (the
// deviation typed with the locale's decimal separator, as the user types it).
TEST(GraphPreferences, OptionsSetInTheDialogRoundTripThroughAnOptionFile) {
  Window w(kRows, kCols);
  w.show();
  const std::string deviation = std::string("1") + model::LocaleDecimalSeparator() + "5";
  w.host.dialogScript = [&](QDialog& d) {
    // Casting to a reference throws if some other dialog was opened.
    auto& f = dynamic_cast<TGraphOptionsForm&>(d);
    f.FlexibilityEdit->setText(QStringLiteral("7"));
    f.StdDevEdit->setText(QString::fromStdString(deviation));
    f.findChild<QCheckBox*>(QStringLiteral("QuadrantLabelingCheckBox"))->setChecked(true);
    f.SetStyleValue("FrameButton", 5);
    f.SetStyleValue("ColorJointPlotsButton", 12);
    f.SetStyleValue("JointPlotArrowheadsButton", 3);
    f.accept();
    return f.result();
  };
  w.form->PreferencesSpeedButtonClick();
  // Read from the host's section rather than the form, which shows that the accepted options left
  // the dialog.
  const model::TGraphOptions& o = w.host.section.GraphOptions;
  EXPECT_EQ(o.Flexibility, 7);
  EXPECT_EQ(o.EnvelopeStdDev, deviation);
  EXPECT_TRUE(o.QuadrantLabeling);
  EXPECT_EQ(o.WeightFrame, 5);
  EXPECT_EQ(o.ColorJointPlots, 12);
  EXPECT_EQ(o.JointPlotWeightArrowheads, 3);
  const std::string file = (w.dir / "mine.op2").string();
  w.host.answers = {file};
  w.form->SavePreferencesAs1Click();
  const model::GraphOptionsSection back = model::ReadGraphOptionsFile(file);
  // Whole structures are compared, so options the script never touched must survive too.
  EXPECT_TRUE(back.GraphOptions == w.host.section.GraphOptions);
  EXPECT_TRUE(back.GraphFonts == w.host.section.GraphFonts);
}

}  // namespace
}  // namespace fw::graph

namespace fw::graph {
namespace {

// Three rows along axis 1 with "a" = 1, 2, 3: the envelope file has the header line of
// the axis with the variable's name, then its 100 positions.
TEST(GraphEnvelope, CurvesOfTheMainMatrixAreWrittenForTheChosenAxis) {
  Window w(kRows, kCols);
  w.matrices.set(MatrixWhich::Main, {"a", "g"}, "QC", {{1, 1}, {2, 2}, {3, 1}, {4, 2}});
  w.show();
  w.host.dialogScript = [](QDialog& d) {
    auto& f = dynamic_cast<TEnvelopeForm&>(d);
    EXPECT_TRUE(f.MainMatrixCheckBox->isEnabled());
    // No second matrix was set up, so its box cannot be chosen.
    EXPECT_FALSE(f.SecondMatrixCheckBox->isEnabled());
    f.MainMatrixCheckBox->setChecked(true);
    f.MAxisCheckBoxes[0]->setChecked(true);
    f.FileFormatRadioGroup[1]->setChecked(true);
    f.accept();
    return f.result();
  };
  const std::string file = (w.dir / "env.csv").string();
  w.host.answers = {file};
  w.form->SaveEnvelopeCurvesClick();
  EXPECT_EQ(w.host.requests.back().Title, "Save Envelope Curves As");
  EXPECT_EQ(w.host.requests.back().DefaultExt, "csv");
  const std::string text = fwtest::readFile(file);
  // "Axis 1,a" is eight characters and the ninth is the carriage return, so the category column
  // "g" adds no heading.
  EXPECT_EQ(text.substr(0, 9), "Axis 1,a\r");
  // One header line and 100 positions make 101 line ends, the last line's included.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 101);
  EXPECT_EQ(w.host.envelope.CSVFileName, file);
}

}  // namespace
}  // namespace fw::graph
