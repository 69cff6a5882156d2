#!/usr/bin/env bash
# Checks an install of Songlift under PREFIX: exactly the expected files, each in its XDG place; the
# icon in every size it claims to be; the menu entry, the software-centre description and the manual
# pages agreeing with the programs, the pages dated and laid out in sections; both validators
# content, the software-centre description without a warning even among the pedantic hints' peers.
# Exit 77 (skipped) when a validator is missing after everything else passed.
set -euo pipefail
prefix=$1
app_id=$2
version=$3
manpage_date=$4
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

icon_sizes=(16 22 24 32 48 64 128 256)
expected=(
  bin/songlift bin/songlift-cli
  share/songlift/songlift.html share/songlift/ReadMe.rtf share/songlift/License.rtf
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  share/man/man1/songlift.1.gz share/man/man1/songlift-cli.1.gz
  share/doc/songlift/copyright share/doc/songlift/changelog.gz share/lintian/overrides/songlift
)
for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done

# Exactly these files: a file in a wrong place shows as one missing and one unexpected.
unexpected=$(comm -13 <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort))
missing=$(comm -23 <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort))
[ -z "$missing" ] || fail "missing from the install:"$'\n'"$missing"
[ -z "$unexpected" ] || fail "not expected in the install:"$'\n'"$unexpected"

for program in songlift songlift-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# A PNG's width and height are the big-endian numbers at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in "${icon_sizes[@]}"; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$png" ] || continue
  actual=$(png_size "$png")
  [ "$actual" = "${size}x${size}" ] || fail "$png is $actual"
done

desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if [ -f "$desktop" ]; then
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/bin/$exec_program" ] || fail "the menu entry starts '$exec_program', which the install does not hold"
  grep -qx "Icon=$app_id" "$desktop" || fail "the menu entry does not name the icon $app_id"
fi
if [ -f "$metainfo" ]; then
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the description does not launch $app_id.desktop"
  newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
  [ "$newest" = "$version" ] || fail "the description's newest release is '$newest', the programs are $version"
fi
for page in songlift songlift-cli; do
  file="$prefix/share/man/man1/$page.1.gz"
  [ -f "$file" ] || continue
  zcat "$file" >"$work/$page.1" 2>/dev/null || fail "$page.1.gz is not compressed with gzip"
  # The title line names the page, its section, the release's date and the program's version.
  grep -q "^\.TH \"\?${page^^}\"\? \"\?1\"\? \"$manpage_date\" \"[^\"]* $version\"" "$work/$page.1" ||
    fail "$page.1 is not the section 1 page of $page, dated $manpage_date, version $version: $(grep '^\.TH' "$work/$page.1")"
done
# The command line's page lists each command as an item of a section of its own, the exit codes in
# another; every command of the usage has its item.
cli_page=$work/songlift-cli.1
if [ -f "$cli_page" ]; then
  section_items() { awk -v s="$1" '/^\.SH/ { on = ($0 == ".SH " s) } on && prev == ".TP" { print $1 } { prev = $0 }' "$cli_page"; }
  [ "$(section_items COMMANDS | tr '\n' ' ')" = "dump copy sync " ] ||
    fail "the COMMANDS section of songlift-cli.1 does not hold dump, copy and sync as items: $(section_items COMMANDS)"
  [ "$(section_items '"EXIT STATUS"' | tr '\n' ' ')" = "0 1 2 3 " ] ||
    fail "the EXIT STATUS section of songlift-cli.1 does not hold the codes 0 to 3 as items"
fi
skipped=()
if command -v desktop-file-validate >/dev/null; then
  [ ! -f "$desktop" ] || desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
else
  skipped+=("desktop-file-validate (package desktop-file-utils)")
fi
if command -v appstreamcli >/dev/null; then
  # --strict fails on anything above a pedantic hint; the pedantic hints are shown for the record.
  [ ! -f "$metainfo" ] || appstreamcli validate --no-net --strict --pedantic "$metainfo" ||
    fail "appstreamcli rejects $metainfo"
else
  skipped+=("appstreamcli (package appstream)")
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
if [ ${#skipped[@]} -gt 0 ]; then
  echo "SKIPPED: every file is in its place, but these validators are not installed: ${skipped[*]}"
  exit 77
fi
echo "install layout ok: ${#expected[@]} files"
