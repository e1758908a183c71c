// The program's own gauge session over the real METER.so: captions and bar positions
// reach the progress window, its Cancel comes back as the stop request, and a folder
// without the library gives no session.
#include "fenwix/shell/gauge_session.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cstdint>

#include "fenwix/shell/progress_form.h"
#include "fw_test.h"
#include "gui_fakes.h"

namespace {

using fw::gui::GaugeSession;

TEST(GaugeSession, CaptionsBarAndCancelThroughTheLibrary) {
  fwgui::App();
  auto gauge = GaugeSession::Load(fwtest::programDir().string());
  ASSERT_NE(gauge, nullptr);
  // The window shows a caption or bar position at the next pass of the event loop, once an
  // interval: the test's clock moves on by one before each.
  std::int64_t now = 0;
  gauge->Window().ClockMs = [&now] { return now; };
  EXPECT_FALSE(gauge->Update("Printing..."));
  EXPECT_TRUE(gauge->Window().isVisible());
  EXPECT_EQ(gauge->Window().MessageLabel->text(), QStringLiteral("Printing..."));
  // A caption longer than a line is shown whole on two, and the window keeps its width.
  const int width = gauge->Window().width();
  now += 40;
  const char* longCaption =
      "Finding 2-d configuration. Run 2276 of 3000, real data; the best stress so far 7.81105";
  EXPECT_FALSE(gauge->Update(longCaption));
  const QLabel* label = gauge->Window().MessageLabel;
  EXPECT_EQ(gauge->Window().width(), width);
  EXPECT_TRUE(label->wordWrap());
  EXPECT_GE(label->height(), 2 * label->fontMetrics().lineSpacing());
  now += 40;
  EXPECT_FALSE(gauge->Gauge(500));
  EXPECT_EQ(gauge->Window().ProgressBar->value(), 500);
  gauge->Window().CancelButton->click();
  EXPECT_TRUE(gauge->Gauge(600));
  gauge.reset();

  fwtest::TempDir empty;
  EXPECT_EQ(GaugeSession::Load(empty.path().string()), nullptr);
}

}  // namespace
