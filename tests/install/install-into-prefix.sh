#!/usr/bin/env bash
# Installs the build in BUILD_DIR into PREFIX, emptied first, for the tests that look at an install.
set -euo pipefail
build_dir=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
echo "installed into $prefix"
