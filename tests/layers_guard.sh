#!/usr/bin/env bash
# tests/layers.sh against small trees with one include line planted in each: every line
# that crosses the layers fails it, in the quoted form and in the angle-bracket form,
# and a tree that keeps to the layers passes.
# Usage: layers_guard.sh SOURCE_DIR
set -u
src=${1:?source folder}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name | file | include line | expected exit status of layers.sh (0 passes, 1 fails)
cases=(
  'window header quoted|gui/results/src/w.cpp|#include "fenwix/graph/graph_main_form.h"|1'
  'window header angled|gui/results/src/w.cpp|#include <fenwix/graph/graph_main_form.h>|1'
  'window header angled, spaced|gui/commands/src/c.cpp|  #  include   <fenwix/graph/graph_main_form.h>|1'
  'window header in its own window|gui/graphs2d/src/g.cpp|#include <fenwix/graph/graph_main_form.h>|0'
  'layer below, angled|platform/src/p.cpp|#include <fenwix/shell/main_form.h>|1'
  'layer below, quoted|platform/src/p.cpp|#include "fenwix/shell/main_form.h"|1'
  'engine includes the GUI, angled|engines/nms/src/n.cpp|#include <fenwix/graph/graph_hosts.h>|1'
  'layer above, angled|gui/shell/src/s.cpp|#include <fenwix/platform/files.h>|0'
  'system header|platform/src/p.cpp|#include <vector>|0'
)
status=0
for c in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$c"
  tree="$tmp/tree"
  rm -rf "$tree"
  mkdir -p "$tree/cmake"
  cp "$src/cmake/layers.txt" "$tree/cmake/"
  for h in gui/graphs2d/include/fenwix/graph/graph_main_form.h \
    gui/graphs2d/core/include/fenwix/graph/graph_hosts.h \
    gui/shell/include/fenwix/shell/main_form.h platform/include/fenwix/platform/files.h; do
    mkdir -p "$tree/$(dirname "$h")"
    : >"$tree/$h"
  done
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  bash "$src/tests/layers.sh" "$tree" >"$tmp/out" 2>&1
  got=$?
  if [ "$got" -ne "$expected" ]; then
    echo "layers_guard: $name: layers.sh exited $got, expected $expected"
    cat "$tmp/out"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "layers_guard: every planted crossing fails layers.sh"
exit "$status"
