#!/usr/bin/env bash
# The real program ended other than through its own close leaves nothing of its own in its
# working folder, and ends with the status its end gives:
# - told to end by SIGTERM (the session or the system), SIGHUP (its terminal gone) or SIGINT
#   (Ctrl+C) while idle, it ends as that signal ends a program;
# - told so while a run goes, the run is cancelled at its gauge's next call (the report before
#   stays), and while the run's message is up (the PCA's "Ordination Graph Message") the run has
#   ended and its results stay; either way the program then ends as the signal ends it;
# - told so by SIGTERM or SIGINT, it writes its settings first as its own close does (an option
#   and the main window's place changed since its start are in FENWIX5.INI), asking nothing;
# - left by its display (a remote desktop connection dropping), idle or after a PCA whose
#   message was answered, it ends with status 129 and no crash, on a local disk and on an exFAT
#   stick (a FUSE mount, where the program is root and the tools are there);
# - left by its display while a message or question is up (the start's word on an interrupted
#   run, the PCA's "Ordination Graph Message", the question whether to use TEMP.WK1 as the new
#   Main Matrix), it ends with status 129 and leaves nothing of its own either.
# Each case starts the program on a virtual display of its own, with a window manager so that
# keys reach the program as a user's do. Every wait is on a condition (a file, a window, the
# window that has the keyboard, the program's end), never on the machine's pace: keys go only to
# a window the window manager has made active, and what must have reached the program before it
# ends is seen done by a round trip through its menus. Each wait has a bound that only a broken
# program reaches, and the whole run one below CTest's limit (FW_TEST_LIMIT), so that a hang
# names the case and the step it hung at rather than being killed silently.
#   program_end.sh PROGRAM SAMPLES DUNE.WK1 TESTENG.so
set -uo pipefail
set -m  # jobs of their own: a program started in the background here still takes SIGINT
PROG="$1"; SAMPLES="$2"; DUNE="$3"; TESTENG="$4"
ROOT="$(mktemp -d)"
STICK_LOOP="" STICK=""
cleanup() {
  # What is still running is told to end, and made to if it does not within a few seconds. Only
  # the jobs this shell has not seen end: the number of one that ended long ago may be another
  # program's by now (a busy machine goes through its process numbers within minutes).
  local p end=$((EPOCHSECONDS + 5))
  for p in $(jobs -rp) $(jobs -sp); do kill "$p" 2>/dev/null || true; done
  while [ -n "$(jobs -rp)" ] && [ "$EPOCHSECONDS" -lt "$end" ]; do sleep 0.1; done
  for p in $(jobs -rp) $(jobs -sp); do kill -KILL "$p" 2>/dev/null || true; done
  if [ -n "$STICK" ]; then umount "$STICK" 2>/dev/null || umount -l "$STICK" 2>/dev/null || true; fi
  if [ -n "$STICK_LOOP" ]; then losetup -d "$STICK_LOOP" 2>/dev/null || true; fi
  rm -rf "$ROOT"
}
trap cleanup EXIT
failed=0
# A step (a window showing, the program ending) that takes under a second alone takes seconds on
# a machine whose every core is busy; STEP_LIMIT is reached only by a step that will never come.
# The run as a whole stops at four fifths of CTest's limit, every case after it reported.
STEP_LIMIT=60
RUN_START=$EPOCHSECONDS
RUN_END=$((RUN_START + ${FW_TEST_LIMIT:-300} * 4 / 5))

for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "program_end: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

# The add-in a run of the test engine goes through, with the program's own gauge library beside
# it (an engine loads the one of its folder: a link to the program's is that library, whose
# window and Cancel are the program's).
mkdir -p "$ROOT/addin"
cp "$TESTENG" "$ROOT/addin/TESTENG.so"
ln -s "$(dirname "$PROG")/METER.so" "$ROOT/addin/METER.so"

fail() { echo "FAIL $CASE: $*"; failed=1; }

# The moment a wait begun now gives up: STEP_LIMIT on, or the run's end if that is sooner.
step_end() {
  local end=$((EPOCHSECONDS + STEP_LIMIT))
  echo $((end < RUN_END ? end : RUN_END))
}
# Whether the run still has time for a case; a case not run is a failure that says so.
time_left() {
  [ "$EPOCHSECONDS" -lt "$RUN_END" ] && return 0
  fail "not run: the run reached its own bound ($((${FW_TEST_LIMIT:-300} * 4 / 5)) s) before it"
  return 1
}

# Waits (bounded) until the command succeeds.
wait_for() {
  local end
  end=$(step_end)
  until "$@" >/dev/null 2>&1; do
    [ "$EPOCHSECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}

# Waits (bounded) until the process $1, a child of this script, has ended; its status is then
# `wait`'s. Bash reaps an ended child at once (jobs are on), so `kill -0` fails from then on.
wait_ended() { wait_for eval "! kill -0 $1"; }

# Whether a window manager has taken the display.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# A virtual display of its own with a window manager: DISPLAY set, XPID kept.
start_display() {
  local fifo="$ROOT/displayfd.$CASE"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XPID=$!
  local number=""
  # The display's number, or nothing if it did not start (a bound of its own: the read blocks).
  read -r -t "$STEP_LIMIT" number <"$fifo"
  rm -f "$fifo"  # a case may start a second display
  [ -n "$number" ] || { fail "the virtual display did not start"; return 1; }
  export DISPLAY=":$number"
  # A window manager that ends or does not come up is started once more; its own words go with
  # a failure, and with how long the run had been going (a wait cut short by the run's bound).
  local wm try
  for try in 1 2; do
    openbox >>"$ROOT/openbox.$CASE.log" 2>&1 &
    wm=$!
    wait_for eval "wm_up || ! kill -0 $wm"
    wm_up && return 0
    kill "$wm" 2>/dev/null
    echo "(try $try ended)" >>"$ROOT/openbox.$CASE.log"
  done
  fail "the window manager did not start ($((EPOCHSECONDS - RUN_START)) s into the run): $(tail -n 4 "$ROOT/openbox.$CASE.log" | tr '\n' ' ')"
  return 1
}

# The visible windows whose title matches $1, one a line. A window that goes while the search
# looks at it (a menu closing) makes the search fail with an X error, its list cut short: that
# search fails here too, so that a list cut short is never taken for what is on the screen.
windows() {
  local ids
  ids=$(xdotool search --onlyvisible --name "$1" 2>"$ROOT/search.err")
  [ -s "$ROOT/search.err" ] && return 1
  [ -z "$ids" ] || echo "$ids"
}
# Waits for a visible window whose title matches $1 and that is none of $2 (ids); prints it.
wait_window() {
  local end id
  end=$(step_end)
  while :; do
    for id in $(windows "$1" || true); do
      case " ${2:-} " in *" $id "*) ;; *) echo "$id"; return 0;; esac
    done
    [ "$EPOCHSECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}
gone() {
  local ids
  ids=$(windows "$1") && [ -z "$ids" ]
}
# Keys ($2...) typed into the window $1 once the window manager has made it the active one: a
# window shows before it has the keyboard, and keys typed in between go elsewhere and are lost.
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
keys_to() {
  local id="$1"
  shift
  wait_for active "$id" || { fail "the window never had the keyboard: $(xdotool getwindowname "$id")"; return 1; }
  xdotool "$@"
}

# The program started in WORK ($1) with the matrix $2 open, on a display of its own; $3, if
# given, is a section of settings more.
start_program() {
  local work="$1" matrix="$2"
  printf '[FENWIX Options]\r\nSuppressOpeningMsg=1\r\n%s[Main Window]\r\nFile=%s\r\n[Module History]\r\n%s=H0\r\n' \
    "${3:-}" "$work/$(basename "$matrix")" "$ROOT/addin/TESTENG.so" >"$work/FENWIX5.INI"
  cp "$matrix" "$work/"
  start_display || return 1
  QT_QPA_PLATFORM=xcb "$PROG" --start-in "$work" >"$ROOT/$CASE.log" 2>&1 &
  PID=$!
  if ! MAIN=$(wait_window '^Fenwix 5'); then
    fail "the program's window never showed"; cat "$ROOT/$CASE.log"; return 1
  fi
  [ -e "$work/.fenwix5-program.lock" ] || { fail "the program does not hold its folder"; return 1; }
}

# Ordination > PCA with its settings as they are, titled "t"; waits for its message.
run_pca() {
  keys_to "$MAIN" key alt+o p || return 1
  local settings title
  settings=$(wait_window '^Principal Components Analysis') || { fail "no PCA dialog"; return 1; }
  keys_to "$settings" key Return || return 1
  title=$(wait_window '^Principal Components Analysis' "$settings") || { fail "no title dialog"; return 1; }
  keys_to "$title" type t || return 1
  xdotool key Return
  MESSAGE=$(wait_window '^Ordination Graph Message') || { fail "the PCA's message never showed"; return 1; }
}

# Tools > the test engine as an add-in, which waits at its gauge until cancelled (its ten minutes
# outlast any run of this test); waits for the progress window.
run_waiting_engine() {
  printf 'wait 60000\r\n' >"$1/TESTCMD.TXT"
  keys_to "$MAIN" key alt+t 1 || return 1
  local title
  title=$(wait_window '^Run Add-In') || { fail "no title dialog for the add-in"; return 1; }
  keys_to "$title" key Return || return 1
  wait_window '^Progress' >/dev/null || { fail "the run's progress window never showed"; return 1; }
}

# A round trip through the program's main loop: its Ordination menu opens (one more window
# shows) and closes. The loop takes keys in the order they came, so what was typed before has
# been done once the menu shows.
count_shown() {  # the number of visible windows, in SHOWN
  local ids
  ids=$(windows '.*') || return 1
  SHOWN=$(grep -c . <<<"$ids")
}
shown() { count_shown && [ "$SHOWN" "$1" "$2" ]; }
round_trip() {
  local before
  wait_for count_shown || { fail "the windows shown could not be counted"; return 1; }
  before=$SHOWN
  keys_to "$MAIN" key alt+o || return 1
  wait_for shown -gt "$before" || { fail "the menu never opened"; return 1; }
  xdotool key Escape
  wait_for shown -le "$before" || { fail "the menu stayed open"; return 1; }
}
# The message answered and gone, the program idle again: the menu opens only once the run has
# ended.
answer_and_wait_idle() {
  keys_to "$MESSAGE" key Return || return 1
  wait_for gone '^Ordination Graph Message' || { fail "the message stayed"; return 1; }
  round_trip
}

# Modify Data > Transpose Matrix > Main Matrix; waits for the question whether to use TEMP.WK1
# as the new Main Matrix.
run_transpose() {
  keys_to "$MAIN" key alt+m t m || return 1
  local dialog
  dialog=$(wait_window '^Transpose Main Matrix') || { fail "no transpose dialog"; return 1; }
  keys_to "$dialog" key Return || return 1
  wait_window '^Transformed Matrix' >/dev/null || { fail "the new matrix was never offered"; return 1; }
}

program_files() { (cd "$1" && find . -mindepth 1 -name '.fenwix5*' -printf '%P\n' | sort | tr '\n' ' '); }
program_files_gone() { [ -z "$(program_files "$1")" ]; }

# Ends the program by $1 (a signal's name, or "display"); checks its status against $2 and
# that the folder holds nothing of the program's.
end_program() {
  local how="$1" expected="$2" work="$3"
  if [ "$how" = display ]; then kill "$XPID"; else kill -"$how" "$PID"; fi
  if ! wait_ended "$PID"; then
    fail "the program did not end"
    kill -KILL "$PID" 2>/dev/null
  fi
  local status=0
  wait "$PID" || status=$?
  # A run cut off with its display is settled by a process of its own once the program has
  # ended: what it leaves goes moments later.
  local left
  wait_for program_files_gone "$work"
  left="$(program_files "$work")"
  [ -z "$left" ] || fail "left in the folder: $left"
  [ "$status" -eq "$expected" ] || { fail "ended with status $status, not $expected"; cat "$ROOT/$CASE.log"; }
  echo "$CASE: status $status, left: ${left:-nothing}"
  # The case's display goes with it (its window manager with it), not at the run's end.
  if [ "$how" != display ]; then
    kill "$XPID" 2>/dev/null
    wait_ended "$XPID" || fail "the display did not end"
  fi
}

new_work() {  # a fresh working folder under $1, if the run has time for the case
  WORK="$1/$CASE"
  mkdir -p "$WORK"
  time_left
}

# Idle, ended by each signal and by the loss of its display.
for how in TERM HUP INT display; do
  CASE="idle-$how"
  if new_work "$ROOT" && start_program "$WORK" "$SAMPLES/gradients.wk1"; then
    expected=129
    [ "$how" = display ] || expected=$((128 + $(kill -l "$how")))
    end_program "$how" "$expected" "$WORK"
    cmp -s "$SAMPLES/gradients.wk1" "$WORK/gradients.wk1" || fail "the matrix changed"
  fi
done

# Ended by SIGTERM or SIGINT, the program writes its settings as its own close does: an option
# changed (Window > Graph Col File Only) and the main window moved since the start are in the
# settings file afterwards.
ini_value() {  # the value of $2 in the section [$1] of the settings file $3
  tr -d '\r' <"$3" | awk -v s="[$1]" -v k="$2" '
    /^\[/ { in_s = ($0 == s) } in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
}
for how in TERM INT; do
  CASE="settings-at-$how"
  # The main window in a place of its own, not maximized.
  if new_work "$ROOT" && start_program "$WORK" "$SAMPLES/gradients.wk1" \
    $'[FENWIX]\r\nWindowState=0\r\nWidth=800\r\nHeight=500\r\nTop=200\r\nLeft=300\r\n'; then
    placed=$(xdotool getwindowgeometry "$MAIN" | grep Position)
    xdotool windowmove "$MAIN" 97 61
    wait_for sh -c "! xdotool getwindowgeometry $MAIN | grep -qF '$placed'" ||
      fail "the main window did not move"
    # The option toggled, and the move and the toggle seen by the program before the signal.
    keys_to "$MAIN" key alt+w c && round_trip
    end_program "$how" $((128 + $(kill -l "$how"))) "$WORK"
    [ "$(ini_value 'FENWIX Options' 'Graph File Display' "$WORK/FENWIX5.INI")" = 1 ] ||
      fail "the option changed is not in the settings: $(tr -d '\r' <"$WORK/FENWIX5.INI")"
    place="$(ini_value FENWIX Left "$WORK/FENWIX5.INI"),$(ini_value FENWIX Top "$WORK/FENWIX5.INI")"
    [ "$place" = 97,61 ] || fail "the main window's place is not in the settings: $place"
  fi
done

# SIGTERM while a run goes: the run is cancelled, the report before stays.
CASE="term-during-run"
if new_work "$ROOT" && start_program "$WORK" "$DUNE"; then
  printf 'the report before\r\n' >"$WORK/RESULT.TXT"
  run_waiting_engine "$WORK" && end_program TERM 143 "$WORK"
  [ "$(cat "$WORK/RESULT.TXT")" = $'the report before\r' ] || fail "the report before was not kept"
fi

# SIGTERM while the PCA's message is up: the run has ended, its results stay.
CASE="term-during-message"
if new_work "$ROOT" && start_program "$WORK" "$DUNE"; then
  run_pca && end_program TERM 143 "$WORK"
  grep -q "PRINCIPAL COMPONENTS" "$WORK/RESULT.TXT" 2>/dev/null || fail "the PCA's report is not in place"
  [ -s "$WORK/GRAPHROW.GPH" ] || fail "the PCA's graph file is not in place"
fi

# The display lost while a run goes: the run is undone as a kill's is, the report before back.
CASE="display-during-run"
if new_work "$ROOT" && start_program "$WORK" "$DUNE"; then
  printf 'the report before\r\n' >"$WORK/RESULT.TXT"
  if run_waiting_engine "$WORK" && { wait_for compgen -G "$WORK/.fenwix5-kept.*/JOURNAL" ||
    { fail "the run never recorded what it keeps"; false; }; }; then
    end_program display 129 "$WORK"
    [ "$(cat "$WORK/RESULT.TXT")" = $'the report before\r' ] || fail "the report before is not back"
  fi
fi

# The display lost while a message or question is up.
# The start's word on a run that was killed: the run before is back, nothing of the program's stays.
CASE="display-at-start-message"
if new_work "$ROOT" && start_program "$WORK" "$DUNE"; then
  printf 'the report before\r\n' >"$WORK/RESULT.TXT"
  # Killed once the run has set the report before aside (its record of what it keeps stands):
  # killed sooner, there was nothing yet to put back and nothing to say.
  if run_waiting_engine "$WORK" && { wait_for compgen -G "$WORK/.fenwix5-kept.*/JOURNAL" ||
    { fail "the run never recorded what it keeps"; false; }; }; then
    kill -KILL "$PID"
    kill "$XPID"
    wait_ended "$PID" && wait_ended "$XPID" || fail "the killed program or its display did not end"
    if start_program "$WORK" "$DUNE"; then
      if wait_window '^Fenwix$' >/dev/null; then
        end_program display 129 "$WORK"
      else
        fail "the start never said the last run was interrupted"
      fi
      [ "$(cat "$WORK/RESULT.TXT")" = $'the report before\r' ] || fail "the report before is not back"
    fi
  fi
fi
# The PCA's message, and the question whether to use the new matrix: the run's results stay.
CASE="display-at-run-message"
if new_work "$ROOT" && start_program "$WORK" "$DUNE"; then
  run_pca && end_program display 129 "$WORK"
  grep -q "PRINCIPAL COMPONENTS" "$WORK/RESULT.TXT" 2>/dev/null || fail "the PCA's report is not in place"
fi
CASE="display-at-new-matrix-question"
if new_work "$ROOT" && start_program "$WORK" "$DUNE"; then
  run_transpose && end_program display 129 "$WORK"
  [ -s "$WORK/TEMP.WK1" ] || fail "the new matrix is not in place"
fi

# The display lost after a PCA whose message was answered, on a local disk and on a stick.
display_after_pca() {
  if new_work "$1" && start_program "$WORK" "$DUNE"; then
    run_pca && answer_and_wait_idle && end_program display 129 "$WORK"
    grep -q "PRINCIPAL COMPONENTS" "$WORK/RESULT.TXT" 2>/dev/null || fail "the PCA's report is not in place"
    grep -qi "malloc\|corrupt\|segmentation" "$ROOT/$CASE.log" && fail "it crashed: $(cat "$ROOT/$CASE.log")"
  fi
}
CASE="display-after-run"
display_after_pca "$ROOT"
CASE="display-after-run-on-a-stick"
if [ "$(id -u)" -eq 0 ] && [ -w /dev/fuse ] && command -v mkfs.exfat >/dev/null &&
   command -v mount.exfat-fuse >/dev/null; then
  truncate -s 64M "$ROOT/stick.img" && mkfs.exfat "$ROOT/stick.img" >/dev/null &&
    STICK_LOOP=$(losetup -f --show "$ROOT/stick.img") && mkdir -p "$ROOT/stick" &&
    mount.exfat-fuse -o noatime "$STICK_LOOP" "$ROOT/stick" >/dev/null && STICK="$ROOT/stick"
  if [ -n "$STICK" ]; then display_after_pca "$STICK"; else fail "the stick could not be mounted"; fi
else
  echo "SKIP $CASE: an exFAT stick needs root, /dev/fuse, mkfs.exfat and mount.exfat-fuse"
fi
exit $failed
