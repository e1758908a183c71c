# The allow list of a source check, shared by the checks that search the tree for a kind of
# line (csv_writers.sh, moments.sh): sourced, it gives check_allowed.
#
#   check_allowed HITS ALLOW FAULT
# HITS holds the lines the search found, "file:line:text"; ALLOW the lines that are no fault,
# "file|text of the line|why". Every hit that no line of ALLOW names (the same file, its text
# within the hit's) is printed after FAULT; so is every line of ALLOW that names no hit any
# more, or gives no reason. Returns 1 when anything was printed.
check_allowed() {
  local hits=$1 allow=$2 fault=$3 status=0 hit file text ok afile atext why
  while IFS= read -r hit; do
    file=${hit%%:*}
    text=${hit#*:*:}
    ok=0
    while IFS='|' read -r afile atext _; do
      [[ -z "$afile" || "$afile" == \#* ]] && continue
      if [[ "$file" == "$afile" && "$text" == *"$atext"* ]]; then ok=1; break; fi
    done <"$allow"
    if [ $ok -eq 0 ]; then
      echo "$fault: $hit"
      status=1
    fi
  done <"$hits"
  while IFS='|' read -r afile atext why; do
    [[ -z "$afile" || "$afile" == \#* ]] && continue
    if ! grep -F -- "$atext" "$hits" | grep -qF -- "$afile:"; then
      echo "$allow lists a line that is no longer there: $afile|$atext"
      status=1
    fi
    if [ -z "$why" ]; then
      echo "$allow gives no reason for: $afile|$atext"
      status=1
    fi
  done <"$allow"
  return $status
}
