// The program's ends other than its own close (see program_end.h).
#include "fenwix/shell/program_end.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <cstdlib>
#include <utility>

#include "fenwix/model/runner_core.h"
#include "fenwix/model/startin.h"
#include "fenwix/platform/end_signals.h"

namespace fw::gui {

namespace {

int gHolds = 0;
int gSignal = 0;  // the signal waiting for the last hold to go
bool gInLoop = false;

std::function<void(int)>& EndForTests() {
  static auto* end = new std::function<void(int)>;  // outlives every exit handler
  return *end;
}

std::function<void()>& WhenSignalEnds() {
  static auto* first = new std::function<void()>;
  return *first;
}

void EndNow(int signal) {
  // Taken out first: it runs once, whatever it meets.
  if (const std::function<void()> first = std::exchange(WhenSignalEnds(), {})) first();
  if (EndForTests()) {
    EndForTests()(signal);
    return;
  }
  model::LetTheWorkingFolderGoNow();
  platform::EndSignals::EndAs(signal);
}

// A dialog shown while the program waits to end closes as its Cancel closes it, once its own
// loop runs: what showed it goes on as after that answer, and asks nothing the user could see.
class CancelDialogs final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && EndingWanted())
      if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal())
        QMetaObject::invokeMethod(
            dialog, [d = QPointer<QDialog>(dialog)] { Cancel(d); }, Qt::QueuedConnection);
    return false;
  }
  static void Cancel(QDialog* dialog) {
    if (dialog && dialog->isVisible()) dialog->done(QDialog::Rejected);
  }
};

void WatchDialogs() {
  static QPointer<CancelDialogs> filter;
  if (filter || !qApp) return;
  filter = new CancelDialogs;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

void CancelDialogsUp() {
  if (!qApp) return;
  // Each dialog up, the newest first: its loop ends as the loops under it go on.
  QWidget* last = nullptr;
  while (QWidget* up = QApplication::activeModalWidget()) {
    if (up == last) break;  // one that does not close (none of the program's)
    last = up;
    if (auto* dialog = qobject_cast<QDialog*>(up))
      dialog->done(QDialog::Rejected);
    else
      up->close();
  }
}

// Xlib calls this when the display's connection is lost, and ends the process itself if it
// returns; Qt, seeing the connection broken first, calls exit(). Neither goes on here: the
// exit handlers and the destructors of statics would run over a program cut off in the middle
// of its loop.
int DisplayIoError(void*) { EndWithoutDisplay(); }

void AtExit() {
  if (gInLoop) EndWithoutDisplay();
}

}  // namespace

EndingHold::EndingHold() {
  ++gHolds;
  WatchDialogs();
}

EndingHold::~EndingHold() {
  if (--gHolds == 0 && gSignal != 0) EndNow(std::exchange(gSignal, 0));
}

void EndOnSignal(int signal) {
  if (signal == 0) return;
  if (gHolds == 0) {
    EndNow(signal);
    return;
  }
  if (gSignal == 0) gSignal = signal;
  CancelDialogsUp();
}

// The signal is seen at once, also where the loop that reads its descriptor cannot run (an
// engine's gauge call made from within that loop's own dispatch).
bool EndingWanted() { return gSignal != 0 || (gHolds > 0 && platform::EndSignals::Came()); }

void EndWithoutDisplay() {
  // The lock files go, the run lock also at a run's message or question once its end is
  // recorded. A run cut off while its files were in flux (model::RunUnderWay) cannot be
  // cancelled from here, its engine stopped in the middle of its work below: the set before is
  // put back as after a kill, by a process of its own once this one has ended and every file
  // the run held is free.
  if (model::RunUnderWay::Now()) model::settleOnceThisProcessEnds(kSettleOption);
  model::LetTheWorkingFolderGoNow();
  ::_exit(kDisplayLostStatus);
}

DisplayWatch::DisplayWatch() {
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  // Xlib is in the process only on an X display (the window system's plugin loads it).
  if (auto set = reinterpret_cast<SetIoErrorHandler>(::dlsym(RTLD_DEFAULT, "XSetIOErrorHandler")))
    set(&DisplayIoError);
}

// The exit handlers run the newest first, the destructors of statics among them. The program
// itself never calls exit() from a loop of its own, the start's messages' included: one there is
// the window system's on a lost display (an ordinary end returns from main, and this watch goes
// first).
void DisplayWatch::LoopStarts() {
  static_cast<void>(std::atexit(AtExit));
  gInLoop = true;
}

DisplayWatch::~DisplayWatch() { gInLoop = false; }

void SetWhenSignalEnds(std::function<void()> first) { WhenSignalEnds() = std::move(first); }

void SetEndForTests(std::function<void(int)> end) { EndForTests() = std::move(end); }

}  // namespace fw::gui
