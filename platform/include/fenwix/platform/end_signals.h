// The signals that tell a program to end (SIGTERM from the session or the system, SIGHUP when
// its terminal goes, SIGINT from the keyboard), taken as a descriptor that becomes readable
// when one comes, or as a flag. The program's own loop then does what must not be left undone
// (its files in the working folder) and ends as the signal would have ended it; a second signal
// of the kind acts at once. One object in a process.
#pragma once

namespace fw::platform {

class EndSignals {
 public:
  EndSignals();   // the handlers are in place from here
  ~EndSignals();  // and the signals' own actions again from here
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Readable once a signal has come; -1 where no pipe could be made (the signals then act
  // as they would without this object).
  int fd() const { return read_; }
  // The signal that came, or 0 when none is waiting.
  int Take();
  // Whether one has come (safe to ask anywhere, also from a loop that reads no descriptor).
  static bool Came();
  // Ends the process as `signal` ends it by its own action (the exit status tells it).
  [[noreturn]] static void EndAs(int signal);

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace fw::platform
