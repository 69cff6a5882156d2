#!/usr/bin/env bash
# Starts the window program installed under PREFIX on an X server of its own (Xvfb), with a home and
# temporary folder of its own, and checks that it finds its shipped files there: no missing-help
# warning at start-up, the read-me and licence pages fill without a missing-file box, and F1 opens the
# help window titled by the installed help file. The same steps on a copy of the install without its
# help file and texts must show each box, which proves that the keys reach the pages they aim at.
# Exit 77 (skipped) without xvfb-run or xdotool.
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is not installed (packages xvfb, xdotool); the installed window was not started"
      exit 77
    fi
  done
  # -noreset: by default the server resets when its last client leaves, and refuses connections
  # meanwhile; the second start below follows the first one's end at once and would meet that.
  exec xvfb-run -a -s '-screen 0 1280x800x24 -noreset' bash "$0" --on-display "$(realpath "$1")"
fi
prefix=$2

work=$(mktemp -d)
pid=""
failures=0
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "  windows: $(for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$id")"
  done)"
  failures=$((failures + 1))
}

# The first visible window whose whole title matches the pattern, waiting up to the given seconds.
wait_for_window() {
  local pattern=$1 deadline=$((SECONDS + $2)) ids
  while [ "$SECONDS" -lt "$deadline" ]; do
    ids=$(xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null || true)
    if [ -n "$ids" ]; then
      echo "${ids%%$'\n'*}"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to the given seconds until no visible window's whole title matches the pattern.
wait_until_gone() {
  local deadline=$((SECONDS + $2))
  while window_shown "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

window_shown() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ]; }

start() {
  local install=$1 home="$work/home-$2"
  mkdir -p "$home/tmp" "$home/runtime"
  chmod 700 "$home/runtime"
  # The single-instance socket lives in the temporary folder: a window the developer has open
  # elsewhere must not take this start over.
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=xcb "$install/bin/songlift" >"$home/output" 2>&1 &
  pid=$!
}

stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

press() {
  xdotool windowfocus --sync "$1"
  shift
  xdotool key "$@"
}

main_title='Songlift [0-9.]+'
help_title='Songlift Help'  # the title of the shipped help file
missing_help_title='Songlift'
missing_file_title='Missing file'

# Keys that show the Help page, then its read-me and licence, each of which loads its file: the Help
# page is the last main tab and opens on its last page, About; focus goes backwards into that page,
# where Ctrl+Tab turns the inner pages, wrapping round to the read-me.
to_readme=(ctrl+shift+Tab shift+Tab ctrl+Tab)
to_licence=(ctrl+Tab)

# The install as it is.
start "$prefix" intact
if main=$(wait_for_window "$main_title" 60); then
  window_shown "$missing_help_title" && fail "the installed window warns that its help file is missing"
  # A missing-file box is modal and would hold back the F1 that follows.
  press "$main" "${to_readme[@]}" "${to_licence[@]}" F1
  wait_for_window "$help_title" 30 >/dev/null || fail "F1 did not open the installed help"
  window_shown "$missing_file_title" && fail "the installed window misses its read-me or licence"
else
  fail "the installed window did not open"
  cat "$work/home-intact/output"
fi
stop

# A copy without the help file and texts: the same steps must end in a warning each.
broken="$work/broken"
cp -al "$prefix" "$broken" 2>/dev/null || cp -a "$prefix" "$broken"
rm "$broken"/share/songlift/{songlift.html,ReadMe.rtf,License.rtf}
start "$broken" broken
if box=$(wait_for_window "$missing_help_title" 60); then
  press "$box" Return
  wait_until_gone "$missing_help_title" 30 || fail "the missing-help warning did not close"
  if main=$(wait_for_window "$main_title" 30); then
    press "$main" "${to_readme[@]}"
    if box=$(wait_for_window "$missing_file_title" 30); then
      press "$box" Return
      wait_until_gone "$missing_file_title" 30 || fail "the read-me's box did not close"
      press "$main" "${to_licence[@]}"
      wait_for_window "$missing_file_title" 30 >/dev/null || fail "a missing licence showed no box"
    else
      fail "a missing read-me showed no box"
    fi
  else
    fail "the window did not open after the missing-help warning"
  fi
else
  fail "a missing help file gave no warning"
  cat "$work/home-broken/output"
fi
stop

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the installed window found its help, read-me and licence in $prefix/share/songlift"
