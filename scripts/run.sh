#!/usr/bin/env bash
# Builds Songlift's window program, and only that, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONGLIFT_TESTS=OFF
cmake --build build --target songlift
exec ./build/src/songlift "$@"
