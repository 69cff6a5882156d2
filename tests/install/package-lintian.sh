#!/usr/bin/env bash
# Builds the Debian package as the README does (a release build without the tests and without the
# online update, for the prefix /usr) in BUILD_DIR, which is kept between runs so that a second run
# rebuilds only what changed, and runs lintian on it. Any error, warning or informational tag fails
# the test; what is meant as it is stands in resources/debian/lintian-overrides with its reason.
# Also checks what lintian cannot know: the package leaves the online update out, its changelog is
# of its version, its copyright carries the licence of LICENSE, and its stripped programs still run.
# Exit 77 (skipped) without lintian.
set -euo pipefail
source_dir=$1
build_dir=$2
cmake=$3
launcher=${4:-}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! command -v lintian >/dev/null; then
  echo "SKIPPED: lintian is not installed (package lintian); the package was not built"
  exit 77
fi

configure=(-S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONGLIFT_TESTS=OFF
  -DSONGLIFT_ONLINE_UPDATE=OFF -DCMAKE_INSTALL_PREFIX=/usr)
if [ -n "$launcher" ]; then
  configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher")
fi
"$cmake" "${configure[@]}" >/dev/null
rm -f "$build_dir"/songlift_*.deb
"$cmake" --build "$build_dir" --target package >/dev/null
debs=("$build_dir"/songlift_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
  echo "FAIL: the build made no single package: ${debs[*]}"
  exit 1
}
deb=${debs[0]}
echo "package: $deb"

# lintian sees fortification only where a call became a checked one, which needs a buffer of a size
# the compiler knows; songlift-cli has none, so its tag is overridden. Here every compilation must
# carry the flags, so that the override cannot hide their absence.
unhardened=$(grep '"command"' "$build_dir/compile_commands.json" |
  grep -v -e '-D_FORTIFY_SOURCE=2 .*-fstack-protector-strong' -e '-fstack-protector-strong .*-D_FORTIFY_SOURCE=2' || true)
[ -z "$unhardened" ] || fail "compiled without -D_FORTIFY_SOURCE=2 and -fstack-protector-strong:"$'\n'"$unhardened"

# Root may run lintian here; its warning about that says nothing about the package. The overridden
# tags are listed for the record by a second run, since lintian counts them as failures when it shows them.
quiet_root() { "$@" 2> >(grep -v 'running with root privileges' >&2); }
quiet_root lintian --fail-on error,warning,info --display-info "$deb" || fail "lintian finds fault with the package"
quiet_root lintian --display-info --show-overrides "$deb" | grep '^O:' || true

version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libsodium*) fail "the package depends on libsodium, which only the online update needs: $depends" ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
doc="$work/root/usr/share/doc/songlift"
newest=$(zcat "$doc/changelog.gz" | head -n 1)
[[ "$newest" == "songlift ($version) "* ]] || fail "the changelog's newest entry is '$newest', the package is $version"
# The licence paragraph of the copyright file (the text below its last "License:" line, indented,
# with " ." for empty lines) is LICENSE after its title and copyright line.
licence=$(awk '/^License: / { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$doc/copyright" |
  sed 's/^ //; s/^\.$//')
[ "$licence" = "$(tail -n +5 "$source_dir/LICENSE")" ] || fail "the copyright file's licence differs from LICENSE"
grep -q "^Copyright: .*$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")$" "$doc/copyright" ||
  fail "the copyright file's holder differs from LICENSE's"

shown=$("$work/root/usr/bin/songlift-cli" --version) || fail "the packaged songlift-cli does not run"
[ "$shown" = "Songlift $version" ] || fail "the packaged songlift-cli says '$shown', the package is $version"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "lintian accepts $deb"
