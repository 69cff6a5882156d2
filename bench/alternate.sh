# shellcheck shell=bash
# Sourced by the comparison scripts beside it.

# The median of the times (seconds) in a file, one a line.
median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

# alternate ROUNDS OURS THEIRS HYPERFINE_OPTIONS... OUR_COMMAND THEIR_COMMAND: ROUNDS runs of
# hyperfine, so that whatever else the machine does falls on both commands. hyperfine runs all runs
# of its first command before its second, and the first also meets whatever the step before the
# rounds left (the disk still writing the iPod just made, a cold cache), so the two take turns going
# first, round by round. The run times (seconds) of the two commands go to the files OURS and
# THEIRS, one a line.
alternate() {
  local rounds="$1" ours="$2" theirs="$3" round
  shift 3
  local options=("${@:1:$#-2}") our_command="${*: -2:1}" their_command="${*: -1:1}"
  : >"$ours" && : >"$theirs"
  for ((round = 0; round < rounds; round++)); do
    local first="$ours" second="$theirs" commands=("$our_command" "$their_command")
    if ((round % 2)); then
      first="$theirs" second="$ours" commands=("$their_command" "$our_command")
    fi
    hyperfine --style none --export-json "$ours.json" "${options[@]}" "${commands[@]}" >/dev/null
    # The run times of the two commands, in the order they were given.
    awk -v first="$first" -v second="$second" '
      /"times"/ { inTimes = 1; command++; next }
      inTimes && /\]/ { inTimes = 0; next }
      inTimes { gsub(/[ ,]/, ""); print >> (command == 1 ? first : second) }' "$ours.json"
  done
  rm -f "$ours.json"
}
