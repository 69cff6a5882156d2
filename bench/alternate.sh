# shellcheck shell=bash
# Sourced by the comparison scripts beside it.

# The median of the times (seconds) in a file, one a line.
median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

# alternate ROUNDS OURS THEIRS HYPERFINE_ARGUMENTS...: ROUNDS runs of hyperfine with the arguments
# (its options, then our command and the peer's), so that whatever else the machine does falls on
# both commands; the run times (seconds) of the two commands go to the files OURS and THEIRS, one
# a line.
alternate() {
  local rounds="$1" ours="$2" theirs="$3" round
  shift 3
  : >"$ours" && : >"$theirs"
  for ((round = 0; round < rounds; round++)); do
    hyperfine --style none --export-json "$ours.json" "$@" >/dev/null
    # The run times of the two commands, in the order they were given.
    awk -v ours="$ours" -v theirs="$theirs" '
      /"times"/ { inTimes = 1; command++; next }
      inTimes && /\]/ { inTimes = 0; next }
      inTimes { gsub(/[ ,]/, ""); print >> (command == 1 ? ours : theirs) }' "$ours.json"
  done
  rm -f "$ours.json"
}
