// The hint a click asks for on a picture (a clicked point's name, a cell's value, a node's
// level), shown for its time. The window system's tooltip goes at every button release and
// focus change, so a hint asked for while a button is held on the box is put up once that
// button has come up and the release has done its work; asked for with no button held (a
// command, a test calling the handler), it shows at once.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

namespace fw::gui {

class ClickHint final : public QObject {
 public:
  explicit ClickHint(QWidget* box);

  // `text` at the global point `at` for `hidePause` milliseconds.
  void Show(const QString& text, QPoint at, int hidePause);
  // The hint waits for the button's release.
  bool Waiting() const { return waiting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Put();

  QWidget* box_;
  bool held_ = false;  // a button went down on the box and is not up yet
  bool waiting_ = false;
  QString text_;
  QPoint at_;
  int hidePause_ = 0;
};

}  // namespace fw::gui
