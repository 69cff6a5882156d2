#!/usr/bin/env bash
# Builds the iTunesDB fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for SECONDS
# (default 60) on one core, starting from the committed seed corpus. New inputs go to a scratch
# corpus in the build folder; a crash leaves its input in fuzz/artifacts/ and fails the script.
# Inputs of any size up to 1 MiB are tried from the start (-len_control=0): a reader linear in its
# input parses 1 MiB in well under half a second even under the sanitizers, so an input that takes
# longer than the 5-second timeout has found super-linear work and is kept as a crash. The target
# also counts the parse's work and stops on work out of proportion to the input.
set -euo pipefail
seconds="${1:-60}"
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSONGLIFT_FUZZ=ON -DSONGLIFT_GUI=OFF -DSONGLIFT_TESTS=OFF -DSONGLIFT_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_itunesdb
mkdir -p "$build/corpus" fuzz/artifacts
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/fuzz_itunesdb" "$build/corpus" fuzz/corpus \
  -max_total_time="$seconds" -max_len=1048576 -len_control=0 -timeout=5 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=fuzz/artifacts/
