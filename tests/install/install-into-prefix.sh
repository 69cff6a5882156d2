#!/usr/bin/env bash
# Installs the build in BUILD_DIR into PREFIX, emptied first so that no file of an earlier install
# hides a missing one, for the tests that look at an install. CMAKE is the cmake that configured it.
set -euo pipefail
build_dir=$1
prefix=$2
cmake=${3:-cmake}
rm -rf "$prefix"
"$cmake" --install "$build_dir" --prefix "$prefix" >/dev/null
echo "installed into $prefix"
