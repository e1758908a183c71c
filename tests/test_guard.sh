#!/usr/bin/env bash
# Every test of the build runs under the test guard (cmake/FenwixTestGuard.cmake), as CTest's own
# list of the tests says; and a test killed as CTest kills one at its limit (the guard itself,
# with SIGKILL) leaves nothing: its processes, a stopped one and a shell's job among them, end, its mount (root
# only) is lifted, its loop device detached, and its folder goes.
# Usage: test_guard.sh BUILD_DIR GUARD
set -u
build=${1:?build folder}
guard=${2:?the guard}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Waits (at most 30 s) until the command succeeds.
wait_for() {
  local end=$((EPOCHSECONDS + 30))
  until "$@" >/dev/null 2>&1; do
    [ "$EPOCHSECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}

# Every test CTest knows starts with the guard.
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
(cd "$build" && ctest --show-only=json-v1 >"$here/tests.json" 2>/dev/null) || fail "CTest gave no list of the tests"
unguarded=$(python3 -c '
import json, os, sys
guard = os.path.realpath(sys.argv[1])
tests = json.load(open(sys.argv[2]))["tests"]
if not tests:
    print("(none listed)")
for t in tests:
    command = t.get("command") or [""]
    if os.path.realpath(command[0]) != guard:
        print(t["name"])
' "$guard" "$here/tests.json" 2>&1)
[ -z "$unguarded" ] || fail "tests that run without the guard: $(tr '\n' ' ' <<<"$unguarded")"

# A test that leaves a running and a stopped process, files in its own folder, and (as root) a
# mount and a loop device there; the guard killed as CTest kills it at its limit.
told="$here/told"
TOLD="$told" "$guard" bash -c '
  mkdir -p "$TMPDIR/deep/er" && echo data >"$TMPDIR/deep/er/file" && chmod 0500 "$TMPDIR/deep"
  sleep 1000 & running=$!
  sleep 1000 & stopped=$!; kill -STOP "$stopped"
  set -m; sleep 1000 & job=$!; set +m  # a job of its own process group, as a shell with jobs starts it
  # Two that leave the session and go on writing in the folder, one by its TMPDIR, one working
  # there with TMPDIR gone from its environment.
  setsid bash -c "while :; do : >\"\$TMPDIR/escaped.\$RANDOM\"; sleep 0.01; done" & escaped=$!
  mkdir "$TMPDIR/work"
  (cd "$TMPDIR/work" && exec setsid env -u TMPDIR bash -c "while :; do : >w.\$RANDOM; sleep 0.01; done") & working=$!
  mounted=; loop=
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$TMPDIR/disk" && mount -t tmpfs none "$TMPDIR/disk" && mounted="$TMPDIR/disk"
    truncate -s 1M "$TMPDIR/img" && loop=$(losetup -f --show "$TMPDIR/img" 2>/dev/null)
  fi
  printf "%s\n" "$TMPDIR" "$running" "$stopped" "$mounted" "$loop" "$job" "$escaped" "$working" >"$TOLD.part" && mv "$TOLD.part" "$TOLD"
  wait' &
guardpid=$!
if wait_for test -s "$told"; then
  mapfile -t left <"$told"
  folder=${left[0]} running=${left[1]} stopped=${left[2]} mounted=${left[3]} loop=${left[4]} job=${left[5]}
  escaped=${left[6]} working=${left[7]}
  kill -KILL "$guardpid"
  wait "$guardpid" 2>/dev/null
  for pid in "$running" "$stopped" "$job" "$escaped" "$working"; do
    wait_for eval "! kill -0 $pid" || fail "process $pid of the killed test still runs"
  done
  wait_for eval "! test -e '$folder'" || fail "the killed test's folder stays: $folder"
  if [ -n "$mounted" ]; then
    wait_for eval "! grep -qF ' $mounted ' /proc/self/mountinfo" || fail "its mount stays: $mounted"
  fi
  if [ -n "$loop" ]; then
    wait_for eval "! losetup '$loop' 2>/dev/null | grep -q fwtest-run" || fail "its loop device stays: $loop"
  fi
  echo "killed guard: processes, folder${mounted:+, mount}${loop:+, loop device} gone"
else
  fail "the guarded test never started"
  kill -KILL "$guardpid" 2>/dev/null
fi

# A test that ends by itself: its status is the guard's, and its folder goes as well, with a
# process that left its session and still writes there.
"$guard" bash -c 'echo "$TMPDIR" >"'"$here"'/folder"
  setsid bash -c "while :; do : >\"\$TMPDIR/escaped.\$RANDOM\"; sleep 0.01; done" &
  echo $! >"'"$here"'/escaped"; sleep 0.2; exit 7'
status=$?
[ "$status" -eq 7 ] || fail "the guard ended with $status, not the test's 7"
[ ! -e "$(cat "$here/folder")" ] || fail "the folder of a test that ended stays"
wait_for eval "! kill -0 $(cat "$here/escaped")" || fail "a process that left the ended test's session still runs"
ulimit -c 0  # no core of the crashes made here
for signal in TERM SEGV; do
  "$guard" bash -c "kill -$signal \$\$" 2>/dev/null
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "a test ended by SIG$signal gave $status, not $expected"
done
# Seen by the caller as that signal's end, as CTest tells a crash from a failure.
python3 -c '
import signal, subprocess, sys
r = subprocess.run(sys.argv[1:])
sys.exit(0 if r.returncode == -signal.SIGSEGV else 1)' "$guard" bash -c 'kill -SEGV $$' 2>/dev/null ||
  fail "a test that crashed does not end the guard by its signal"
exit $failed
