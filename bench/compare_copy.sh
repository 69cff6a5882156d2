#!/usr/bin/env bash
# Copying and the first synchronisation, `songlift-cli` against the plain tools that would do the
# same work, process against process on the same disk:
# - copy of 300 songs of 1-10 MB, and of 2,000 songs of 8 KB, against
#   `cp -r --preserve=timestamps` followed by `sync -f` (the copy run's bytes are on the disk when it
#   ends, so cp's must be too);
# - first synchronisation (copy into the library's music folder and import) of 2,000 small tagged
#   songs, and of 300 tagged songs of about 2.4 MB, against `rsync -a` followed by `sync -f`;
# - first synchronisation of 50,000 small songs, once: the whole run, and its copy and its import
#   per song, from the moments its narration lines appear.
# Every run starts from an empty target (an empty home for the synchronisation), made before the
# run and outside its time, with the disk synced. The two commands of a row run alternately, a few
# runs each per round, and the ratio printed is that of the medians of all their runs. Each round
# first runs each command once untimed: the first runs after the iPod was written met the disk
# still taking in its gigabytes (and files left alone for a minute are dropped from the cache on
# these machines), which once made one row 1.36x where the runs before it gave 0.90-0.98x.
#
#   bench/compare_copy.sh [BUILD] [ROUNDS]     defaults: build-rel 3
#   SONGLIFT_BENCH_LARGE_SYNC=0 skips the 50,000-song run.
set -euo pipefail
build="${1:-build-rel}"
rounds="${2:-3}"
runs=2
cli="$(realpath "$build/src/songlift-cli")"
maker="$build/bench/bench_copyrun"
for program in "$cli" "$maker"; do
  [ -x "$program" ] || { echo "missing $program: build songlift-cli and bench_copyrun in $build" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (scripts/install-deps.sh)" >&2; exit 2; }
have_rsync=1
command -v rsync >/dev/null || { have_rsync=0; echo "rsync is not installed: the synchronisation rows are skipped" >&2; }

# On the disk the user's files live on, not in memory.
scratch="$(mktemp -d "${SONGLIFT_BENCH_DIR:-$HOME}/songlift-compare-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
export SONGLIFT_LIBRARY_PAUSES=0,0,0,0

# shellcheck source=bench/alternate.sh
source "$(dirname "$0")/alternate.sh"

# compare NAME PREPARE OURS THEIRS GOAL: PREPARE runs before every run of either command.
compare() {
  local name="$1" prepare="$2" ours="$3" theirs="$4" goal="$5"
  alternate "$rounds" "$scratch/ours" "$scratch/theirs" --warmup 1 --runs "$runs" --prepare "$prepare" "$ours" "$theirs"
  local a b
  a="$(median "$scratch/ours")"
  b="$(median "$scratch/theirs")"
  awk -v name="$name" -v a="$a" -v b="$b" -v n="$((rounds * runs))" -v goal="$goal" \
    'BEGIN { g = goal ~ /^[0-9.]+$/ ? "goal <= " goal : "goal " goal; printf "%-44s songlift %8.1f ms   peer %8.1f ms   ratio %.2f (%s)   (medians of %d runs each)\n", name, a * 1000, b * 1000, a / b, g, n }'
}

copy_row() {
  local name="$1" songs="$2" min="$3" max="$4" goal="$5"
  local ipod="$scratch/ipod-$songs" target="$scratch/target"
  "$maker" --write-ipod "$songs" "$min" "$max" "$ipod"
  sync -f "$scratch"
  compare "$name" "rm -rf $target && mkdir -p $target && sync -f $scratch" \
    "$cli copy --ipod $ipod --to $target" \
    "cp -r --preserve=timestamps $ipod/iPod_Control/Music $target/ && sync -f $target" "$goal"
  rm -rf "$ipod" "$target"
}

# The home a synchronisation fills: its music folder holds the library.
sync_prepare() { echo "rm -rf $scratch/home $scratch/target && mkdir -p $scratch/home $scratch/target && sync -f $scratch"; }
sync_command() { echo "env HOME=$scratch/home $cli sync --ipod $1"; }

copy_row "copy of 300 songs of 1-10 MB" 300 $((1024 * 1024)) $((10 * 1024 * 1024)) 1.10
copy_row "copy of 2,000 songs of 8 KB" 2000 8192 8192 2

if ((have_rsync)); then
  ipod="$scratch/tagged-2000"
  "$maker" --write-tagged-ipod 2000 "$ipod"
  compare "first sync of 2,000 small songs" "$(sync_prepare)" "$(sync_command "$ipod")" \
    "rsync -a $ipod/iPod_Control/Music/ $scratch/target/ && sync -f $scratch/target" 2.5
  rm -rf "$ipod"
  # Songs of the usual size, whose copies carry their tags: about 2.4 MB each, 720 MB in all.
  ipod="$scratch/tagged-300"
  "$maker" --write-tagged-ipod 300 "$ipod" 150
  compare "first sync of 300 songs of 2.4 MB" "$(sync_prepare)" "$(sync_command "$ipod")" \
    "rsync -a $ipod/iPod_Control/Music/ $scratch/target/ && sync -f $scratch/target" "none set"
  rm -rf "$ipod"
fi

if [ "${SONGLIFT_BENCH_LARGE_SYNC:-1}" != 0 ]; then
  songs=50000
  ipod="$scratch/tagged-$songs"
  "$maker" --write-tagged-ipod "$songs" "$ipod"
  eval "$(sync_prepare)"
  # The moments the narration's lines appear (on standard output, line by line): the copy runs from
  # "Copying the missing songs" to the copy's results, the import from "Importing songs" to
  # "Finished song importing". Once each, the peer after: rsync + sync.
  peer=""
  ((have_rsync)) && peer="rsync -a $ipod/iPod_Control/Music/ $scratch/target/ && sync -f $scratch/target"
  python3 - "$songs" "$scratch/home" "$cli" "$ipod" "$peer" <<'EOF'
import os, subprocess, sys, time
songs, home, cli, ipod, peer = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
marks = {}
subprocess.run(["sync"])
start = time.monotonic()
p = subprocess.Popen([cli, "sync", "--ipod", ipod], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                     env=dict(os.environ, HOME=home))
for line in p.stdout:
    text = line.decode("utf-8", "replace")
    for key, needle in (("copy", "Copying the missing songs"), ("copied", "Copying results:"),
                        ("import", "Importing songs"), ("imported", "Finished song importing")):
        if needle in text and key not in marks:
            marks[key] = time.monotonic()
p.wait()
total = time.monotonic() - start
if p.returncode != 0 or len(marks) != 4:
    sys.exit(f"the synchronisation failed (exit code {p.returncode}) or its narration changed")
copy = marks["copied"] - marks["copy"]
imported = marks["imported"] - marks["import"]
print(f"first sync of {songs:,} small songs: whole run {total:.1f} s; copy {copy * 1000 / songs:.2f} ms/song,"
      f" import {imported * 1000 / songs:.3f} ms/song (goal <= 0.3)")
if peer:
    subprocess.run(["sync"])
    start = time.monotonic()
    subprocess.run(["bash", "-c", peer], check=True)
    theirs = time.monotonic() - start
    print(f"  against rsync + sync {theirs:.1f} s: ratio {total / theirs:.2f} (goal <= 3, one run each)")
EOF
fi
