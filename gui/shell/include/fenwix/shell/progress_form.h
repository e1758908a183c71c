// The progress window of the gauge library: a top-level window named "ProgressDialog"
// with the caption "Progress", a message, a bar and a Cancel button. The program hands it
// to METER.so (through "METER_REGISTER") right after the runner loaded the library; the
// engine's UPDATE and GAUGE calls then show it and, at most once an interval (40 ms),
// process the program's pending events with the newest caption and bar position in place,
// so the window repaints and its Cancel reaches the engine as the gauge's cancel state. From Start
// to Finish the program takes no other input than this window's (and a dialog's the run shows). It
// shows only while the program is the active application, without taking the keyboard, and its
// Cancel answers a click (and the window Escape), never a key typed for something else.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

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
  // The run is over: the window goes away, and nothing brings it back but the next Start.
  void Finish();
  // The user asked to cancel, or the program is to end (a signal came during the run).
  bool Cancelled() const;
  // The program became the active application again: the window comes back while its run
  // goes on and has shown it; a finished run's window, or one put out of the way of a
  // message, stays hidden.
  void ProgramActivated();
  // Out of the way of a message that the run shows (an error box, a question): hidden until
  // the run's next caption or bar position, which brings it back at once. It holds the
  // newest caption meanwhile.
  void PutAway();
  // Puts the newest caption and bar position into the window, with no pass of the event
  // loop: before the program processes events of its own during a run, so that the window
  // never shows an older caption than the run's last.
  void ShowNewest();
  // Whether the program is the active application; the window system's word unless a
  // test puts its own here.
  std::function<bool()> ProgramActiveProbe;
  // Milliseconds on a steady clock, which paces the passes of the event loop; the system's
  // unless a test puts its own here.
  std::function<std::int64_t()> ClockMs;

  // The gauge's calls; each returns true when the user asked to stop.
  bool Update(const char* text);
  bool Gauge(int permille);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;  // Escape and the close box ask to stop, like Cancel
  void closeEvent(QCloseEvent* event) override;

 private:
  void ProcessPending();
  std::int64_t NowMs() const;
  bool ProgramActive() const;
  void ShowWhileActive();
  bool cancelled_ = false;
  bool running_ = false;
  bool wanted_ = false;  // a caption or bar position has come since Start or PutAway
  QString pendingText_;  // the newest caption, shown at the next pass
  bool textPending_ = false;
  int pendingBar_ = 0;
  bool barPending_ = false;
  std::optional<std::int64_t> lastPass_;  // when the last pass of the event loop ended
};

}  // namespace fw::gui
