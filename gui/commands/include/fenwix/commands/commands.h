// The frame of the analysis commands and the commands built on it: the run
// description, the second-matrix and row-correspondence preconditions, the three-axes
// check, Ordination > NMS, and the Graph menu's 3-D ordination and NMS scree plot. A
// command reaches the program only through CommandHost (the main window in the program,
// a scripted host in tests): its dialogs run through the dialog seam, and the engine run
// is handed to the host's runner. A cancelled dialog ends a command silently; values that
// dialogs earlier in the chain stored on OK stay stored.
#pragma once

#include <QString>

#include <string>

#include "fenwix/dialogs/setup_dialog.h"
#include "fenwix/kit/child_params.h"
#include "fenwix/kit/seams.h"
#include "fenwix/model/runner_core.h"
#include "fenwix/model/window_sections.h"

class QLineEdit;

namespace fw::dialogs {

inline constexpr int kDescribeHelpContext = 2011;
inline constexpr int kNmsHelpContext = 4028;

// The graph windows the commands show (made once at start).
enum class GraphWindowKind : int { Ordination3D = 0, Stress = 1 };

class CommandHost {
 public:
  virtual ~CommandHost() = default;
  virtual gui::Services& Seams() = 0;
  virtual model::AnalysisOptions& Options() = 0;
  virtual const gui::TChildParams& Child(gui::ChildKind kind) const = 0;
  // The kind's window is open.
  virtual bool IsOpen(gui::ChildKind kind) const = 0;
  virtual QWidget* DialogParent() = 0;
  // Unsaved-work guards of the main window.
  virtual bool ModifiedOK(gui::ChildKind kind) = 0;
  virtual bool EditedOK(gui::ChildKind kind) = 0;
  // The engine runner: the host adds the open matrices to the request and runs it.
  virtual void DoFunction(const model::RunRequest& request) = 0;
  virtual bool RunBusy() const = 0;
  // The run description; the host may replace the description dialog of this file.
  virtual bool GetDescription(const QString& caption);
  // "Coordinates History" and the open dialog "Starting Coordinates File" of the main window.
  virtual model::HistoryList& CoordinatesHistory() = 0;
  virtual bool CoordinatesFileName() = 0;
  // The 2-D graph preference "Row Labels From" is the second matrix.
  virtual bool RowLabelsFromSecond() const = 0;
  // The distance under which the 2-D graph reports the variance of its axes.
  virtual void SetVarianceDistance(int code) = 0;
  // Copies the open matrices to WORK.WK1 and WORK2.WK1 in the start-in folder (telling
  // the user of a failure); false when a copy failed.
  virtual bool CopyWorkMatrices() = 0;
  virtual void ShowGraphWindow(GraphWindowKind kind) = 0;

  DialogContext Dialogs() { return {Seams().messages, Seams().help, &Options()}; }
};

// The description dialog: caption the command's name, "Descriptive title for results:",
// `DescribeEdit` (80 characters) editing "Description"; no check; Enter acts as OK.
class TDescribeForm final : public TSetupDialog {
  Q_OBJECT

 public:
  TDescribeForm(const DialogContext& context, const QString& caption, QWidget* parent = nullptr);
  QLineEdit* DescribeEdit = nullptr;
};

// Shows the description dialog through the dialog seam; true on OK.
bool GetDescription(const DialogContext& context, gui::DialogFactory& dialogs, const QString& caption,
                    QWidget* parent = nullptr);

// True when the second matrix is open; otherwise "Second matrix required for this
// analysis." (information, OK and Help with the command's help context).
bool OpenSecondMatrix(CommandHost& host, int helpContext);
// The rows of the two matrices correspond (warnings per differing row do not end it).
bool StandsMatch(CommandHost& host);
// The graph Row file, and the Col file when its window is open, hold three axes.
bool Graph3Axes(CommandHost& host);

// Ordination > NMS: setup, random numbers (random starts outside autopilot), description,
// guards of the Result, Row and Col windows, then SCALER with the graph files expected.
void NMSClick(CommandHost& host);
// Graph > Graph Ordination > 3D and Graph > NMS Scree Plot.
void Graph3DOrdinationClick(CommandHost& host);
void NMSStressClick(CommandHost& host);

}  // namespace fw::dialogs
