#!/usr/bin/env bash
# Runs a command with a virtual X server of its own and a temporary folder of
# its own (TMPDIR), both gone afterwards: window tests run side by side
# without sharing the focus, the pointer or the keyboard.
# Usage: with_xserver.sh COMMAND [ARGS...]
# A test program only listing its tests, or a machine without Xvfb, gets the
# command run as it is.
set -u
for a in "$@"; do
  [ "$a" = "--gtest_list_tests" ] && exec "$@"
done
command -v Xvfb >/dev/null || exec "$@"

work=$(mktemp -d "${TMPDIR:-/tmp}/sb_xserver.XXXXXX") || exit 1
xpid=""
cpid=""
finish() {
  [ -n "$cpid" ] && kill "$cpid" 2>/dev/null
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir "$work/tmp"

# One cookie for whichever display the server takes: family "wild", no
# address, no display number.
{
  printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
  head -c 16 /dev/urandom
} >"$work/auth"

# The server picks a free display itself and writes its number once it takes
# connections; the read ends at that line, or at end of file if it dies first.
mkfifo "$work/ready"
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$work/auth" -screen 0 1280x1024x24 \
  3>"$work/ready" >"$work/xvfb.log" 2>&1 </dev/null &
xpid=$!
display=""
read -r -t 60 display <"$work/ready"
case "$display" in
  '' | *[!0-9]*)
    echo "with_xserver.sh: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
    ;;
esac

# (No way to the desktop's Wayland compositor either.)
env -u WAYLAND_DISPLAY DISPLAY=":$display" XAUTHORITY="$work/auth" TMPDIR="$work/tmp" "$@" &
cpid=$!
wait "$cpid"
status=$?
cpid=""
exit "$status"
