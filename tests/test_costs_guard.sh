#!/usr/bin/env bash
# A test the cost table (tests/test-costs.txt) does not list leaves the configuration whole: it is
# warned of and runs with the limit of an unlisted test, so that it can be built and measured and
# `make run` still works; under CI (CI=true) it stops the configuration, naming the test. Shown on
# a project of two tests (tests/costs_fixture) configured with the tree's own rule.
# Usage: test_costs_guard.sh SOURCE_DIR
set -u
root=${1:?source folder}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '# test main sanitize\nlisted 2 -\n' >"$tmp/costs.txt"
limit=$(sed -nE 's/^set\(FW_TEST_UNLISTED_LIMIT ([0-9]+)\)$/\1/p' "$root/cmake/FenwixTestCosts.cmake")
least=$(sed -nE 's/^set\(FW_TEST_LEAST ([0-9]+)\)$/\1/p' "$root/cmake/FenwixTestCosts.cmake")
bad=0
configure() {  # configure ENV... : the fixture in a fresh folder $tmp/b, its output in $tmp/log
  rm -rf "$tmp/b"
  env "$@" cmake -S "$root/tests/costs_fixture" -B "$tmp/b" -G Ninja -DFW_CHECKOUT="$root" \
    -DFW_TEST_COSTS="$tmp/costs.txt" >"$tmp/log" 2>&1
}
timeout_of() {  # the TIMEOUT CTest gives the test $1 in $tmp/b
  (cd "$tmp/b" && ctest --show-only=json-v1) | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    if t["name"] == sys.argv[1]:
        for p in t.get("properties", []):
            if p["name"] == "TIMEOUT": print(int(p["value"]))' "$1"
}
if ! configure -u CI; then
  echo "without CI, an unlisted test stopped the configuration:"; cat "$tmp/log"; bad=1
elif [ ! -f "$tmp/b/build.ninja" ]; then
  echo "without CI, the configuration left no build.ninja"; bad=1
else
  grep -q "lists no main cost for: unlisted" "$tmp/log" || { echo "no warning names the test:"; cat "$tmp/log"; bad=1; }
  grep -q "CMake Warning" "$tmp/log" || { echo "the note is not a warning:"; cat "$tmp/log"; bad=1; }
  [ "$(timeout_of unlisted)" = "$limit" ] || { echo "the unlisted test's limit is '$(timeout_of unlisted)', not $limit"; bad=1; }
  [ "$(timeout_of listed)" = "$least" ] || { echo "the listed test's limit is '$(timeout_of listed)', not $least"; bad=1; }
fi
if configure CI=true; then
  echo "under CI, an unlisted test did not stop the configuration"; bad=1
else
  grep -q "lists no main cost for: unlisted" "$tmp/log" || { echo "under CI, the stop does not name the test:"; cat "$tmp/log"; bad=1; }
fi
# A table that lists every test configures quietly, under CI too.
printf 'unlisted 1 -\n' >>"$tmp/costs.txt"
if ! configure CI=true || grep -q "CMake Warning" "$tmp/log"; then
  echo "a table listing every test did not configure quietly:"; cat "$tmp/log"; bad=1
fi
[ "$bad" -eq 0 ] && echo "an unlisted test is warned of and limited, and stops CI alone"
exit $bad
