// The distributions plot's data without a window: a distributions file (.gr) read whole,
// the distributions it offers (every value column but those named "MISSING"), the one
// shown or the set plotted together, and the point list built from them: one point per
// record and plotted distribution, in series order, with the horizontal value, the
// distribution's value and whether either is missing. A file cut short plots the whole
// records it holds.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "fenwix/formats/sheet_text.h"
#include "fenwix/results/grfile.h"

namespace fw::graph {

struct DistributionPoint {
  text::SheetText Name;  // the record name as the worksheet holds it, at most 8 characters
  float X = 0;           // value of column 0
  float Y = 0;           // value of the distribution's column
  bool Missing = false;
  bool Visible = true;      // inside the user range (set by the layout)
  int Series = 0;           // position of the distribution in the plotted set
  bool LabelShown = false;  // the user showed its label (right click, labelling dialog)
};

// An entry of the distribution box: its name and value column (1 .. V - 1).
struct DistributionItem {
  text::SheetText Name;  // a column name of the worksheet the distributions were taken from
  int Column = 0;
};

// The most distributions plotted together.
inline constexpr int kMaxPlottedDistributions = 32;

enum class DistributionsLoad : int {
  Ok = 0,
  NoFile = 1,        // missing, unreadable or shorter than its header: nothing, no message
  NotSupported = 2,  // "<file> is not a supported graph file."
  Damaged = 3,       // names the file cannot hold: nothing is plotted
};

class DistributionsData {
 public:
  // Reads the file and builds the points as its display mode says: all offered
  // distributions together (mode 0) or the one at the start index (other modes; the
  // first when the index is not within the box).
  DistributionsLoad Load(const std::filesystem::path& file);
  void Clear();
  bool Loaded() const { return loaded_; }

  const gr::Content& File() const { return file_; }
  const std::string& Title() const { return file_.title; }
  // The horizontal variable's name as the worksheet holds it.
  const text::SheetText& HorizontalTitle() const { return horizontalTitle_; }
  // The file's vertical title, "Freq." shown as "Frequency".
  const std::string& VerticalTitle() const { return verticalTitle_; }

  const std::vector<DistributionItem>& Items() const { return items_; }
  int Current() const { return current_; }
  // A separator entry (eight characters of code 0x97) is never the current one.
  static bool IsSeparator(const DistributionItem& item);
  // Makes entry `index` current and shows it, the labels the user showed still shown;
  // false (nothing changes) for a separator or an index outside the box.
  bool Choose(int index);
  // The entry before or after the current one, stepping over one separator; the current
  // one when there is none.
  int Previous() const;
  int Next() const;

  // Several distributions together ("Plot distributions" down) or the current one.
  bool PlotAll() const { return plotAll_; }
  void SetPlotAll(bool on);
  // The entries plotted together (indices into Items(), in order) and their title.
  const std::vector<int>& Selected() const { return selected_; }
  const std::string& VerticalAxisTitle() const { return verticalAxisTitle_; }
  void SetSelection(std::vector<int> selected, std::string verticalAxisTitle);

  // The titles of the two values as display text: [0] the horizontal variable's name,
  // [1] the vertical title.
  std::array<std::string, 2> AxisTitles;

  const std::vector<DistributionPoint>& Points() const { return points_; }
  std::vector<DistributionPoint>& MutablePoints() { return points_; }
  int SeriesCount() const { return plotAll_ ? static_cast<int>(selected_.size()) : 1; }
  // The legend's captions as display text: the plotted distributions' names.
  std::vector<std::string> SeriesNames() const;
  // Means of X and of Y over the points with neither value missing.
  float MeanX() const { return meanX_; }
  float MeanY() const { return meanY_; }
  int NonMissing() const { return nonMissing_; }

 private:
  void BuildPoints();

  gr::Content file_;
  bool loaded_ = false;
  text::SheetText horizontalTitle_;
  std::string verticalTitle_, verticalAxisTitle_;
  std::vector<DistributionItem> items_;
  int current_ = 0;
  bool plotAll_ = false;
  std::vector<int> selected_;
  std::vector<DistributionPoint> points_;
  float meanX_ = 0, meanY_ = 0;
  int nonMissing_ = 0;
};

// The checks of the selection dialog on OK, in order: more than 32 entries, none, a
// vertical title of blanks. The message, or empty when the selection stands.
enum class SelectionFault : int { None = 0, TooMany = 1, NoneSelected = 2, NoTitle = 3 };
struct SelectionCheck {
  SelectionFault Fault = SelectionFault::None;
  std::string Message;
};
SelectionCheck CheckDistributionSelection(int selectedCount, const std::string& verticalTitle);

}  // namespace fw::graph
