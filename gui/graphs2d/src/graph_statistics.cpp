// The statistics reports of the 2-D ordination graph: the correlations of the
// variables of the main or second matrix with the axes, and the percent of variance
// of the original distances the ordination distances explain. Each replaces the
// working folder's RESULT.TXT, shows in the window's text area in place of the graph
// and opens in the Result window.
#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <variant>

#include "fenwix/graph/graph_main_form.h"
#include "fenwix/graph/graph_reports.h"
#include "fenwix/graph/view_dialogs.h"
#include "fenwix/kit/worksheet_text.h"
#include "fenwix/platform/files.h"
#include "fenwix/workfiles.h"

namespace fw::graph {

namespace {

std::string nowText() {
  const QLocale locale;
  const QDateTime now = QDateTime::currentDateTime();
  return (locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
          locale.toString(now.time(), QLocale::ShortFormat))
      .toStdString();
}

// A report line on the screen, in its own set: a name through the one conversion.
QString Shown(const ReportLine& line) {
  if (const auto* sheet = std::get_if<text::SheetText>(&line)) return gui::FromWorksheet(*sheet);
  return QString::fromStdString(std::get<std::string>(line));
}

}  // namespace

void TGraphMainForm::AbortButtonClick() { Kit().AbortFlag = 1; }

// The questions before a report: the run description and the fate of an unsaved
// result; then the plot gives way and the matrix is loaded.
bool TGraphMainForm::StatisticsGuard(const std::string& title, int matrix) {
  const ResultStart start = host_.BeginResult(title);
  // The header goes into RESULT.TXT again once the result it headed is no longer kept.
  if (start == ResultStart::SaveCancelled || start == ResultStart::Discarded) HeaderWritten = false;
  if (start == ResultStart::Cancelled || start == ResultStart::SaveCancelled) {
    AllButtonsUp();
    return false;
  }
  AllButtonsUp();
  FreeGraphs();
  if (!EntitiesMatchMatrix(matrix)) return false;
  if (!Kit().LoadMatrixData(static_cast<MatrixWhich>(matrix))) {
    if (!Kit().MatrixDataMessage.empty()) host_.ShowError(Kit().MatrixDataMessage);
    return false;
  }
  return LoadedRowsMatch(matrix);
}

// The lines in the text area (after the header, unless written since activation) and,
// when the report stands, as RESULT.TXT shown in the Result window.
void TGraphMainForm::ShowStatistics(const ReportLines& lines, bool withHeader) {
  statisticsLines_.clear();
  if (withHeader && !HeaderWritten)
    for (std::string& h : GraphOutputHeader(nowText())) statisticsLines_.emplace_back(std::move(h));
  statisticsLines_.insert(statisticsLines_.end(), lines.begin(), lines.end());
  QString text;
  for (const ReportLine& l : statisticsLines_) text += Shown(l) + QLatin1Char('\n');
  memo_->setPlainText(text);
  memo_->setFont(host_.TextFont());
  const int top = ToolbarHeight();
  memo_->setGeometry(4, top + 4, client_->width() - 8, client_->height() - top - 8);
  memo_->show();
  memo_->setFocus();
}

void TGraphMainForm::CorrelationsButtonClick(int matrix) {
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  memo_->clear();
  if (!RowsMatchBeforeAsking(matrix)) return;
  const std::string name = host_.Matrix(matrix).Name;
  if (!StatisticsGuard("Correlations With " + name + " Matrix", matrix)) {
    UpdateButtons();
    return;
  }
  const std::optional<MatrixHeader> header = kit.OpenMatrix(static_cast<MatrixWhich>(matrix));
  if (!header) return;
  kit.RunBusy = true;
  ShowStatisticsPanel(QStringLiteral(" Calculating correlations"), false);
  const CorrelationReport report =
      CorrelationLines(Graph.RowPoints, *header, kit.MatrixData, Graph.AxisCount,
                       host_.RunDescription(), name, StartAbortableLoop(), kit.MatrixTyped);
  statisticsPanel_->hide();
  ShowStatistics(report.lines, report.anyQuantitative);
  FinishStatistics(!report.aborted && !report.refused);
}

void TGraphMainForm::PercentVarianceSpeedButtonClick() {
  GraphKit& kit = Kit();
  if (kit.RunBusy) return;
  memo_->clear();
  if (!RowsMatchBeforeAsking(0)) return;
  model::GraphOptionsSection& section = host_.GraphOptions();
  TPercentOfVarianceNewForm form(section.VarianceDistance, this);
  if (RunSmallDialog(form) != QDialog::Accepted) {
    AllButtonsUp();
    return;
  }
  section.VarianceDistance = form.Measure();
  const int measure = section.VarianceDistance;
  if (!StatisticsGuard("Percent Of Variance In Distance Matrix", 0)) {
    UpdateButtons();
    return;
  }
  kit.RunBusy = true;
  ShowStatisticsPanel(QStringLiteral("Processing row 1"), true);
  const VarianceResult r = PercentOfVariance(
      Graph.RowPoints, kit.MatrixData, measure, Graph.AxisCount,
      [this, poll = StartAbortableLoop()](int row, int perMille) {
        statisticsCaption_->setText(QStringLiteral("Processing row %1").arg(row + 1));
        statisticsGauge_->setValue(perMille);
        return !poll();
      },
      kit.MatrixTyped);
  statisticsPanel_->hide();
  ShowStatistics(
      VarianceLines(r, measure, static_cast<int>(Graph.RowPoints.size()), host_.RunDescription(),
                    Graph.AxisScaling == AxisScalingMode::MinToMax),
      r.ok());
  FinishStatistics(r.ok());
}

// The progress line with its Abort button (Esc aborts too) while a report is computed.
void TGraphMainForm::ShowStatisticsPanel(const QString& caption, bool gauge) {
  statisticsCaption_->setText(caption);
  statisticsGauge_->setValue(0);
  statisticsGauge_->setVisible(gauge);
  statisticsPanel_->setGeometry(0, 0, client_->width(), 33);
  statisticsPanel_->show();
  statisticsPanel_->raise();
}

// The end of a report: when it stands, its lines replace the result file, each in its own
// set (a name as the worksheet's bytes), and it opens in the Result window; then the
// buttons and the focus.
void TGraphMainForm::FinishStatistics(bool save) {
  bool written = false;
  if (save) {
    std::string bytes;
    for (const ReportLine& l : statisticsLines_) bytes += FileBytes(l) + "\r\n";
    const platform::WriteFailure f = platform::ReplaceFileContents(
        host_.WorkingFolder() + files::kResult, bytes, platform::Links::Replace);
    if (f)
      host_.ShowError(f.message());
    else
      written = true;
  }
  Kit().RunBusy = false;
  if (written) {
    HeaderWritten = true;
    host_.ResultWritten();
  }
  UpdateButtons();
  memo_->setFocus();
}

bool TGraphMainForm::RowsMatchBeforeAsking(int matrix) {
  const int rows = host_.Matrix(matrix).Rows;
  if (rows == Files.PointCount[0]) return true;
  host_.ShowError(RowsAgainstPointsMsg(host_.Matrix(matrix).Name, rows, Files.PointCount[0]));
  AllButtonsUp();
  UpdateButtons();
  return false;
}

}  // namespace fw::graph
