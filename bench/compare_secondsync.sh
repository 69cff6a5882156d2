#!/usr/bin/env bash
# The second synchronisation, with nothing to do, of an iPod of many small songs by
# `songlift-cli sync` against the same situation for rsync: `rsync -a` of the iPod's music folder
# into a copy that already holds it (it stats every file on both sides and copies nothing). A
# third line gives the floor of the sync, the iPod's database read by `songlift-cli dump`.
#
# The iPod (bench/writeipod) and the first synchronisation into a library of a scratch home are
# made once; the first takes minutes at 50,000 songs. Pass a folder as KEEP to keep them there and
# reuse them on the next run. The commands run alternately, a few runs each per round, and the
# ratio printed is that of the medians of all their runs.
#
#   bench/compare_secondsync.sh [BUILD] [SONGS] [ROUNDS] [KEEP]     defaults: build-rel 50000 4
set -euo pipefail
build="${1:-build-rel}"
songs="${2:-50000}"
rounds="${3:-4}"
keep="${4:-}"
runs=3
cli="$build/src/songlift-cli"
writeipod="$build/bench/writeipod"
for program in "$cli" "$writeipod"; do
  [ -x "$program" ] || { echo "missing $program: build songlift-cli and writeipod in $build" >&2; exit 2; }
done
for tool in hyperfine rsync; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)" >&2; exit 2; }
done

if [ -n "$keep" ]; then
  scratch="$keep"
  mkdir -p "$scratch"
else
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
fi
ipod="$scratch/ipod-$songs"
home="$scratch/home-$songs"
rsynccopy="$scratch/rsync-$songs"
# The library lives in the music folder of this home; settings and log go there too.
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
unset XDG_MUSIC_DIR

if [ ! -f "$scratch/ready-$songs" ]; then
  rm -rf "$ipod" "$home" "$rsynccopy"
  mkdir -p "$ipod" "$home/Music"
  echo "writing an iPod of $songs songs" >&2
  "$writeipod" "$songs" "$ipod"
  echo "first synchronisation (copies and imports every song)" >&2
  start=$(date +%s.%N)
  "$cli" sync --ipod "$ipod" >"$scratch/first.out" 2>"$scratch/first.err" || {
    echo "the first synchronisation failed, see $scratch/first.err" >&2
    exit 1
  }
  awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "first synchronisation: %.1f s\n", e - s }' >&2
  rsync -a "$ipod/iPod_Control/Music/" "$rsynccopy/"
  touch "$scratch/ready-$songs"
fi

# The second run must really have nothing to do: no song copied, none imported.
"$cli" sync --ipod "$ipod" >"$scratch/second.out" 2>"$scratch/second.err" || {
  echo "the second synchronisation failed, see $scratch/second.err" >&2
  exit 1
}

# The median of the times (seconds) in a file, one a line.
median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

compare() {
  local name="$1" peerName="$2" ours="$3" theirs="$4"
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
  awk -v name="$name" -v peer="$peerName" -v a="$a" -v b="$b" -v n="$((rounds * runs))" \
    'BEGIN { printf "%-40s songlift-cli %7.1f ms   %s %7.1f ms   ratio %.2f   (medians of %d runs each)\n", name, a * 1000, peer, b * 1000, a / b, n }'
}

echo "$songs songs, $(du -sh "$ipod" | cut -f1) on the iPod"
echo "second synchronisation's results:"
sed 's/^/  /' "$scratch/second.out"
compare "second synchronisation vs rsync -a" "rsync" "$cli sync --ipod $ipod" \
  "rsync -a $ipod/iPod_Control/Music/ $rsynccopy/"
compare "second synchronisation vs dump" "dump" "$cli sync --ipod $ipod" "$cli dump $ipod"
