#!/usr/bin/env bash
# Builds the iTunesDB fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for SECONDS
# (default 60) on one core, starting from the committed seed corpus. New inputs go to a scratch
# corpus in the build folder; a crash leaves its input in fuzz/artifacts/ and fails the script.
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
  -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=fuzz/artifacts/
