// How the program ends other than through its own close. Told to end by a signal (SIGTERM as
// the session or the system ends, SIGHUP as its terminal goes, Ctrl+C), it lets its working
// folder go and ends as that signal ends a program, its settings written first as its own close
// writes them; while work is under way that must not be
// cut off (an analysis run with its messages and questions, an export on a thread of its own),
// the signal is the user's Cancel: the work is cancelled at its gauge's next call, every
// dialog up or shown meanwhile closes as its Cancel closes it, and the program ends as soon
// as the work has ended. Left by its display, it lets the folder go and ends at once with
// kDisplayLostStatus, running none of the process's exit handlers.
#pragma once

#include <functional>

namespace fw::gui {

// The exit status of a program whose display went (as a remote desktop connection drops):
// 128 + SIGHUP, the status a shell gives a program whose terminal went.
inline constexpr int kDisplayLostStatus = 129;

// The start of the program that only settles a run cut off with its display, once the program
// that ran it has ended (model::settleOnceThisProcessEnds): "Fenwix5 --settle-after-end FOLDER".
inline constexpr const char* kSettleOption = "--settle-after-end";

// While one of these lives, a signal to end waits for the last of them to go.
class EndingHold {
 public:
  EndingHold();
  ~EndingHold();
  EndingHold(const EndingHold&) = delete;
  EndingHold& operator=(const EndingHold&) = delete;
};

// A signal to end came (its number): the program ends now, or once the last hold goes.
void EndOnSignal(int signal);
// What the program does first as a signal ends it, while it still holds its working folder:
// its settings written, as its own close writes them (empty: nothing). A lost display skips it.
void SetWhenSignalEnds(std::function<void()> first);
// A signal to end came and waits for the work under way to end: that work stops where it can
// and asks nothing more.
bool EndingWanted();
// The display went: the working folder let go, the program ended with kDisplayLostStatus.
[[noreturn]] void EndWithoutDisplay();
// While it lives, the loss of the display the program shows on ends the program through
// EndWithoutDisplay (made right after the application, gone as main returns).
class DisplayWatch {
 public:
  DisplayWatch();
  // Right before the first event loop, the start's own messages' among them: an exit() from
  // within one, the window system's on a lost display, meets this watch before any other exit
  // handler or destructor of a static runs (only those first made since then come before).
  void LoopStarts();
  ~DisplayWatch();
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;
};

// For the tests: what ending by `signal` does instead of letting the folder go and ending the
// process (empty: the program's own end).
void SetEndForTests(std::function<void(int)> end);

}  // namespace fw::gui
