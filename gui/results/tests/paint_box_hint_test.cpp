// The paint box's hint on its own: the standing hint waits its pause after the pointer
// comes onto the box and shows once for each stay, a value hint shows at once, and hints
// switched off show nothing but a value. The pause's end is called directly: no waiting.
#include "fenwix/results_gui/paint_box_hint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace fw::results_gui {
namespace {

// The binary's application, made by whichever test needs one first.
void App() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "paint_box_hint_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // never destroyed: Qt's statics may be gone at exit
}

void Send(QWidget& box, QEvent::Type type) {
  const QPointF at(5, 5);
  if (type == QEvent::Enter) {
    QEnterEvent e(at, at, box.mapToGlobal(at));
    QApplication::sendEvent(&box, &e);
  } else if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, box.mapToGlobal(at), b, b, {});
    QApplication::sendEvent(&box, &e);
  } else {
    QEvent e(type);
    QApplication::sendEvent(&box, &e);
  }
}

TEST(PaintBoxHint, TimingsOfTheStandingHintWithHintsOnAndOff) {
  App();
  struct Case {
    bool show;
    int hidePause;
    bool pending;  // after the pointer came onto the box
  };
  for (const Case c : {Case{true, 6000, true}, Case{false, 2500, false}}) {
    QWidget box;
    PaintBoxHint hint(&box);
    hint.Set("Left click element for value\rRight click elements for outline drawing menu", c.show);
    EXPECT_EQ(hint.Text(),
              "Left click element for value\nRight click elements for outline drawing menu");
    EXPECT_EQ(hint.Showing(), c.show);
    EXPECT_EQ(hint.Pause(), 500);
    EXPECT_EQ(hint.HidePause(), c.hidePause) << c.show;
    Send(box, QEvent::Enter);
    EXPECT_EQ(hint.Pending(), c.pending) << c.show;
    hint.ShowTime();
    EXPECT_EQ(hint.LastShown(), c.show ? hint.Text() : QString()) << c.show;
  }
}

TEST(PaintBoxHint, OneStandingHintForEachStayOfThePointer) {
  App();
  QWidget box;
  PaintBoxHint hint(&box);
  hint.Set("Click a cell", true);
  Send(box, QEvent::Enter);
  ASSERT_TRUE(hint.Pending());
  hint.ShowTime();
  EXPECT_EQ(hint.LastShown(), "Click a cell");
  EXPECT_EQ(hint.LastHidePause(), 6000);
  Send(box, QEvent::MouseMove);
  EXPECT_FALSE(hint.Pending());  // shown once while the pointer stays
  Send(box, QEvent::Leave);
  Send(box, QEvent::Enter);
  EXPECT_TRUE(hint.Pending());
  // A press ends the pause; an outline being dragged stops the hints altogether.
  Send(box, QEvent::MouseButtonPress);
  EXPECT_FALSE(hint.Pending());
  hint.Stop();
  Send(box, QEvent::MouseMove);
  EXPECT_FALSE(hint.Pending());
}

TEST(PaintBoxHint, AValueShowsAtOnceForTheShortPauseEvenWithHintsOff) {
  App();
  QWidget box;
  PaintBoxHint hint(&box);
  hint.Set("Click a cell", false);
  hint.ShowNow("C, x\r5", box.mapToGlobal(QPoint(3, 3)));
  EXPECT_EQ(hint.LastShown(), "C, x\n5");
  EXPECT_EQ(hint.LastHidePause(), 2500);
  EXPECT_EQ(hint.Pause(), 0);
  EXPECT_TRUE(hint.Showing());
  EXPECT_FALSE(hint.Pending());
  // The release puts the standing hint back, the value staying on the screen.
  hint.Set("Click a cell", false);
  EXPECT_EQ(hint.Pause(), 500);
  EXPECT_EQ(hint.HidePause(), 2500);
  EXPECT_FALSE(hint.Showing());
  EXPECT_EQ(hint.LastShown(), "C, x\n5");
}

}  // namespace
}  // namespace fw::results_gui
