#!/usr/bin/env bash
# Every mean, variance, standard deviation and higher moment of the engines and of the
# program's display-free code is taken by the one home of the moments,
# formats/include/fenwix/formats/moments.h, which forms the deviations before their powers: a
# sum of squares less a squared sum over n keeps only the digits the values do not share.
#
# 1. No source (the tests aside) takes a spread by hand: a deviation from one number (a mean
#    held in a name or a member) squared in place or summed squared, a square taken off a sum
#    of squares (sum x^2 - n mean^2, sxx - sx sx / n), or a root over n - 1; but for what
#    tests/moments.allow lists, one line each: file|text of the line|why it is no spread.
# 2. Every source that includes the home is listed in tests/values/moments_users.list with
#    the cases of the offsets walk (offsets_test.cpp) that run it, and every listed source
#    includes it; offsets_tests holds the cases named there against its walk.
# An entry of either list that no longer matches is reported too.
# Usage: moments.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2
# shellcheck source=allow_list.sh
source tests/allow_list.sh
allow=tests/moments.allow
users=tests/values/moments_users.list
home=formats/include/fenwix/formats/moments.h

mapfile -t sources < <(find engines gui model formats sheets tools platform \
  \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' -not -name '*_test.cpp' \
  -not -path "$home" | sort)

name='[A-Za-z_][A-Za-z0-9_.]*'
scalar="$name(\(\))?"
operand='([^()]|\([^()]*\))+'
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  # (x - mean) * (x - mean), pow(x - mean, 2)
  grep -HnE "\(($operand) - ($scalar)\) *\* *\(\1 - \3\)" "${sources[@]}"
  grep -HnE "pow\($operand - *$scalar *, *2" "${sources[@]}"
  # ss - n * mean * mean, sxx - sx * sx / n
  grep -HnE "[^-+*/=(] - *($name *\* *)?($name)((\[[^]]*\])?) *\* *\2\3\b" "${sources[@]}"
  # sqrt(ss / (n - 1))
  grep -HnE "sqrt\([^;]*/ *\(?$name *- *1\b" "${sources[@]}"
  # Over lines: a name set to a value less one number, whose square is summed within 8 lines.
  awk '
    FNR == 1 { delete dev }
    {
      if (match($0, /([A-Za-z_][A-Za-z0-9_]*) *= *[^;=]*[^-+*\/=( ] *- *[A-Za-z_][A-Za-z0-9_.]*(\(\))? *[;,)]/)) {
        d = substr($0, RSTART, RLENGTH); sub(/ *=.*/, "", d); dev[d] = FNR
      }
      if ($0 ~ /\+=/) for (d in dev) if (FNR - dev[d] <= 8) {
        if ($0 ~ ("(^|[^A-Za-z0-9_])" d " *\\* *" d "([^A-Za-z0-9_]|$)")) { print FILENAME ":" FNR ":" $0; break }
      }
    }' "${sources[@]}"
} | sort -u > "$tmp"

status=0
check_allowed "$tmp" "$allow" "a spread taken by hand (take it through fw::stats, $home)" || status=1

listed=$(grep -vE '^(#|$)' "$users" | cut -d'|' -f1 | sort -u)
including=$(grep -lF '#include "fenwix/formats/moments.h"' "${sources[@]}" | sort -u)
for f in $(comm -13 <(echo "$listed") <(echo "$including")); do
  echo "a user of the moments that the offsets walk does not name (list it in $users): $f"
  status=1
done
for f in $(comm -23 <(echo "$listed") <(echo "$including")); do
  echo "$users lists a source that does not include the moments: $f"
  status=1
done
exit $status
