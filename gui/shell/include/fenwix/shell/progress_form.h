// The progress window of the gauge library: a top-level window named "ProgressDialog"
// with the caption "Progress", a message, a bar and a Cancel button. The program hands it
// to METER.so (through "METER_REGISTER") right after the runner loaded the library; the
// engine's UPDATE and GAUGE calls then show it, move the bar and process the program's
// pending events, so the window repaints and its Cancel reaches the engine as the
// gauge's cancel state. While it shows, it is application-modal: the program takes no
// other input during a run.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace fw::meter {
class GaugeLibrary;
}

namespace fw::gui {

class TProgressForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TProgressForm(QWidget* parent = nullptr);

  QLabel* MessageLabel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* CancelButton = nullptr;

  // Registers this window with the gauge library; a library without "METER_REGISTER"
  // stays headless.
  void Bind(const meter::GaugeLibrary& gauge);
  // A new run: the bar at 0, no cancel asked.
  void Start();
  // The run is over: the window goes away.
  void Finish();
  bool Cancelled() const { return cancelled_; }

  // The gauge's calls; each returns true when the user asked to stop.
  bool Update(const char* text);
  bool Gauge(int permille);

 protected:
  void reject() override;  // Escape and the close box ask to stop, like Cancel
  void closeEvent(QCloseEvent* event) override;

 private:
  void ProcessPending(bool now);
  bool cancelled_ = false;
  bool running_ = false;
  QElapsedTimer sincePump_;
};

}  // namespace fw::gui
