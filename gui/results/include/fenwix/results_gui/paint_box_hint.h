// The hint of a result window's paint box, with the program's own timings: the standing
// hint shows 500 ms after the pointer comes onto the box and stays 6000 ms; a value hint
// (a clicked cell's or point's) shows at once and stays 2500 ms. A box whose hints are
// off shows no standing hint, and its hide pause is 2500 ms. Qt's own tooltip of the
// box, with the style's wake-up delay, never shows: the box's tooltip event is taken here.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <string>

class QWidget;

namespace fw::gui {
class ClickHint;
}

namespace fw::results_gui {

class PaintBoxHint final : public QObject {
 public:
  static constexpr int kPause = 500;            // before the standing hint shows
  static constexpr int kHidePause = 6000;       // a standing hint while hints are shown
  static constexpr int kShortHidePause = 2500;  // a value hint, and every hint while off
  explicit PaintBoxHint(QWidget* box);

  // The standing hint ("\r" breaks its lines), shown when `show`; pause and hide pause
  // back to the standing ones.
  void Set(const std::string& text, bool show);
  // The box stops showing hints (an outline is being dragged, a menu pops up).
  void Stop();
  // A value hint at the global point `at`, whatever the box's setting, for the short hide
  // pause: at once, or when the button of the click that asked for it comes up (the
  // release would take it away). The next Set restores the standing hint.
  void ShowNow(const std::string& text, QPoint at);

  // What the box shows and when, for tests.
  QString Text() const { return text_; }
  bool Showing() const { return showing_; }
  int Pause() const { return pause_; }
  int HidePause() const { return hidePause_; }
  // The pause runs: the hint shows when it ends.
  bool Pending() const { return timer_.isActive(); }
  // The last hint put on the screen and how long it stays.
  QString LastShown() const { return lastShown_; }
  int LastHidePause() const { return lastHidePause_; }
  // The end of the pause: the hint shows where the pointer is.
  void ShowTime();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Arm();
  void Put(QPoint at);

  QWidget* box_;
  gui::ClickHint* click_;
  QTimer timer_;
  QString text_;
  bool showing_ = false;
  bool shownThisStay_ = false;  // one hint for each stay of the pointer on the box
  int pause_ = kPause;
  int hidePause_ = kShortHidePause;
  QString lastShown_;
  int lastHidePause_ = 0;
};

}  // namespace fw::results_gui
