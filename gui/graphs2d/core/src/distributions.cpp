// The distributions plot's data (see distributions.h).
#include "fenwix/graph/distributions.h"

#include "fenwix/formats/text.h"
#include "fenwix/model/celltext.h"

namespace fw::graph {

namespace {

constexpr const char* kMissingColumn = "MISSING";
constexpr const char* kCountsTitle = "Freq.";
constexpr const char* kCountsShown = "Frequency";
constexpr char kSeparatorChar = '\x97';
constexpr std::size_t kSeparatorLength = 8;

}  // namespace

// The whole name must match: eight of the separator byte and nothing else, so a run of seven or
// nine is an ordinary distribution.
bool DistributionsData::IsSeparator(const DistributionItem& item) {
  return item.Name == text::SheetText::fromBytes(std::string(kSeparatorLength, kSeparatorChar));
}

void DistributionsData::Clear() { *this = DistributionsData{}; }

// Clear has to come first because the items and the selection below are only appended to. A
// refused read empties file_ and returns before loaded_ is set.
DistributionsLoad DistributionsData::Load(const std::filesystem::path& path) {
  Clear();
  switch (gr::readFile(path, file_)) {
    case gr::ReadStatus::Ok:
      break;
    case gr::ReadStatus::Missing:
    case gr::ReadStatus::CannotOpen:
    case gr::ReadStatus::Short:
      file_ = {};
      return DistributionsLoad::NoFile;
    case gr::ReadStatus::NotSupported:
      file_ = {};
      return DistributionsLoad::NotSupported;
    case gr::ReadStatus::BadCounts:
      file_ = {};
      return DistributionsLoad::Damaged;
  }
  horizontalTitle_ =
      file_.names.empty() ? text::SheetText() : text::SheetText::fromBytes(file_.names[0]);
  file_.title = text::titleToUtf8(file_.title);
  verticalTitle_ = file_.yLabel == kCountsTitle ? kCountsShown : text::titleToUtf8(file_.yLabel);
  // Column 0 holds the horizontal values, so distributions start at 1. An item keeps its own
  // column because skipped columns shift the positions: names X, A, MISSING, B give item 0 with
  // column 1 and item 1 with column 3.
  for (int c = 1; c < file_.variables; ++c) {
    const std::string& name = file_.names[static_cast<std::size_t>(c)];
    if (fw::text::trimControls(name) != kMissingColumn)
      items_.push_back({text::SheetText::fromBytes(name), c});
  }
  current_ = 0;
  verticalAxisTitle_ = verticalTitle_;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) selected_.push_back(i);
  plotAll_ = file_.displayMode == 0;
  AxisTitles = {text::toUtf8(horizontalTitle_), verticalAxisTitle_};
  loaded_ = true;
  BuildPoints();
  // The start index counts items, not file columns. Zero needs no call, as item 0 is already
  // current, and Choose refuses a separator, which leaves item 0 current.
  if (!plotAll_ && file_.startIndex > 0 && file_.startIndex < static_cast<int>(items_.size()))
    Choose(file_.startIndex);
  return DistributionsLoad::Ok;
}

// One point per record and plotted distribution; a record whose horizontal value is
// missing is missing in every distribution.
void DistributionsData::BuildPoints() {
  // Points go in series by series, each in record order, so with 10 records record 3 of series 1
  // is point 13. The polylines and the per-point label keys rely on this order. The points are
  // made anew, so a LabelShown the caller has not saved is lost.
  points_.clear();
  meanX_ = meanY_ = 0;
  nonMissing_ = 0;
  if (!loaded_ || items_.empty()) return;
  std::vector<int> columns;
  if (plotAll_) {
    for (int s : selected_) columns.push_back(items_[static_cast<std::size_t>(s)].Column);
  } else {
    columns.push_back(items_[static_cast<std::size_t>(current_)].Column);
  }
  double sumX = 0, sumY = 0;
  points_.reserve(columns.size() * static_cast<std::size_t>(file_.records));
  for (std::size_t series = 0; series < columns.size(); ++series)
    for (int r = 0; r < file_.records; ++r) {
      DistributionPoint p;
      p.Name = text::SheetText::fromBytes(file_.pointNames[static_cast<std::size_t>(r)]);
      p.X = file_.value(r, 0);
      p.Y = file_.value(r, columns[series]);
      p.Missing = file_.isMissing(p.X) || file_.isMissing(p.Y);
      p.Series = static_cast<int>(series);
      if (!p.Missing) {
        // The means run over the non-missing points of all plotted series, so with several series
        // one record's X can count more than once.
        sumX += p.X;
        sumY += p.Y;
        ++nonMissing_;
      }
      points_.push_back(std::move(p));
    }
  if (nonMissing_ > 0) {
    meanX_ = static_cast<float>(sumX / nonMissing_);
    meanY_ = static_cast<float>(sumY / nonMissing_);
  }
}

// A refused index changes nothing. While all are plotted the points come from selected_, so only
// the current index is remembered.
bool DistributionsData::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  if (IsSeparator(items_[static_cast<std::size_t>(index)])) return false;
  current_ = index;
  if (plotAll_) return true;
  // One point per record before and after: the labels the user showed stay shown.
  std::vector<bool> shown;
  for (const DistributionPoint& p : points_) shown.push_back(p.LabelShown);
  BuildPoints();
  for (std::size_t i = 0; i < points_.size() && i < shown.size(); ++i)
    points_[i].LabelShown = shown[i];
  return true;
}

// Steps over one separator: with A, separator, B and B current, the step to 1 lands on the
// separator and goes on to 0.
int DistributionsData::Previous() const {
  int i = current_;
  if (i > 0) --i;
  if (i > 0 && IsSeparator(items_[static_cast<std::size_t>(i)])) --i;
  return i;
}

int DistributionsData::Next() const {
  const int last = static_cast<int>(items_.size()) - 1;
  int i = current_;
  if (i < last) ++i;
  if (i < last && IsSeparator(items_[static_cast<std::size_t>(i)])) ++i;
  return i;
}

void DistributionsData::SetPlotAll(bool on) {
  plotAll_ = on;
  BuildPoints();
}

// The indices go unchecked into items_ when points and names are built, so each must be a valid
// item position.
void DistributionsData::SetSelection(std::vector<int> selected, std::string verticalAxisTitle) {
  selected_ = std::move(selected);
  verticalAxisTitle_ = std::move(verticalAxisTitle);
  AxisTitles[1] = verticalAxisTitle_;
  plotAll_ = true;
  BuildPoints();
}

// Entry n names the points whose Series is n, as BuildPoints numbers them in the same order.
std::vector<std::string> DistributionsData::SeriesNames() const {
  std::vector<std::string> names;
  if (plotAll_) {
    for (int s : selected_) names.push_back(text::toUtf8(items_[static_cast<std::size_t>(s)].Name));
  } else if (!items_.empty()) {
    names.push_back(text::toUtf8(items_[static_cast<std::size_t>(current_)].Name));
  }
  return names;
}

// The first failed test decides the result, and a title of blanks alone counts as none.
SelectionCheck CheckDistributionSelection(int selectedCount, const std::string& verticalTitle) {
  if (selectedCount > kMaxPlottedDistributions)
    return {SelectionFault::TooMany, "Maximum number of species you can plot is " +
                                         std::to_string(kMaxPlottedDistributions)};
  if (selectedCount == 0) return {SelectionFault::NoneSelected, "No response variables selected"};
  if (fw::text::trimControls(verticalTitle).empty())
    return {SelectionFault::NoTitle, "You did not enter a vertical axis title"};
  return {};
}

}  // namespace fw::graph
