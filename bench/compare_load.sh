#!/usr/bin/env bash
# The load of a large library by `songlift-cli dump` against the open iPod library's reader
# (libgpod_dump, built where libgpod is installed), both printing the same fields as JSON Lines:
# once from a plain iTunesDB, once from the compressed iTunesCDB of a nano of the fifth generation
# (an iPod folder whose SysInfo names that model, so that libgpod inflates it too). Both commands
# read the same bytes from the page cache and write to /dev/null.
#
# The two commands run alternately, a few runs each per round, so that whatever else the machine
# does falls on both; the ratio printed is that of the medians of all their runs.
#
#   bench/compare_load.sh [BUILD] [SONGS] [ROUNDS]     defaults: build-rel 50000 6
set -euo pipefail
build="${1:-build-rel}"
songs="${2:-50000}"
rounds="${3:-6}"
runs=5
cli="$build/src/songlift-cli"
peer="$build/bench/libgpod_dump"
for program in "$cli" "$peer" "$build/bench/bench_load"; do
  [ -x "$program" ] || { echo "missing $program: build songlift-cli, bench_load and libgpod_dump in $build" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (scripts/install-deps.sh)" >&2; exit 2; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$build/bench/bench_load" --write-database "$songs" "$scratch/iTunesDB"
ipod="$scratch/ipod"
mkdir -p "$ipod/iPod_Control/iTunes" "$ipod/iPod_Control/Device" "$ipod/iPod_Control/Music"
"$build/bench/bench_load" --write-compressed-database "$songs" "$ipod/iPod_Control/iTunes/iTunesCDB"
echo "ModelNumStr: MC027" >"$ipod/iPod_Control/Device/SysInfo"
# Settings and log of the command line go to the scratch folder, not the user's.
export XDG_CONFIG_HOME="$scratch/config"

# The median of the times (seconds) in a file, one a line.
median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

compare() {
  local name="$1" ours="$2" theirs="$3"
  : >"$scratch/ours" && : >"$scratch/theirs"
  for ((round = 0; round < rounds; round++)); do
    hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$scratch/round.json" \
      "$ours" "$theirs" >/dev/null
    # The run times of the two commands, in the order they were given.
    awk -v ours="$scratch/ours" -v theirs="$scratch/theirs" '
      /"times"/ { inTimes = 1; command++; next }
      inTimes && /\]/ { inTimes = 0; next }
      inTimes { gsub(/[ ,]/, ""); print > (command == 1 ? ours : theirs) }' "$scratch/round.json"
  done
  local a b
  a="$(median "$scratch/ours")"
  b="$(median "$scratch/theirs")"
  awk -v name="$name" -v a="$a" -v b="$b" -v n="$((rounds * runs))" \
    'BEGIN { printf "%-44s songlift-cli %7.1f ms   libgpod %7.1f ms   ratio %.2f   (medians of %d runs each)\n", name, a * 1000, b * 1000, a / b, n }'
}

echo "$songs songs: plain $(stat -c %s "$scratch/iTunesDB") bytes, compressed $(stat -c %s "$ipod/iPod_Control/iTunes/iTunesCDB") bytes"
compare "load of the plain iTunesDB (dump FILE)" "$cli dump $scratch/iTunesDB" \
  "$peer $scratch/iTunesDB"
compare "load of the compressed iTunesCDB (dump ROOT)" "$cli dump $ipod" "$peer $ipod"
