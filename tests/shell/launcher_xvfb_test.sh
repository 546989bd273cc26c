#!/usr/bin/env bash
# Drives the real launcher window with X events: ticks a box, binds a key in
# the key dialog, starts the game; then checks the options file and the run
# log. Keeps a screenshot of the launcher as an artefact.
# Each step waits for the window to show the state the step before leads to
# (its caption, size and place), never for a time.
# Usage: launcher_xvfb_test.sh GAME_FOLDER ARTEFACT_FOLDER
set -euo pipefail
GAME_DIR=$1
ART_DIR=$2
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "no X display or xdotool: skipped"
  exit 77
fi
WORK=$(mktemp -d)
PID=""
trap '[ -z "$PID" ] || kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
cp -r "$GAME_DIR"/. "$WORK"/
rm -f "$WORK/keycfg.ini" "$WORK/RIMLOG.txt"
mkdir -p "$ART_DIR"

LIMIT=60  # seconds for any one state: only a bound for a hung program

# Polls until the command succeeds; fails with the message after LIMIT.
wait_for() {
  local what=$1 start=$SECONDS
  shift
  until "$@"; do
    kill -0 "$PID" 2>/dev/null || { echo "the game ended while waiting for: $what"; exit 1; }
    [ $((SECONDS - start)) -lt "$LIMIT" ] || { echo "timed out waiting for: $what"; exit 1; }
    sleep 0.05
  done
}

# The game's shown window (SDL builds its X window anew for the renderer, so
# a hidden one found earlier may be gone).
W=""
shown_window() {
  W=$(xdotool search --onlyvisible --pid "$PID" --name "Rimoka" 2>/dev/null | head -n 1 || true)
  [ -n "$W" ]
}

# True when the window has the caption, the size, and is centred on the screen.
window_is() {
  local caption=$1 w=$2 h=$3 sw sh geo
  [ "$(xdotool getwindowname "$W" 2>/dev/null)" = "$caption" ] || return 1
  read -r sw sh < <(xdotool getdisplaygeometry)
  geo=$(xdotool getwindowgeometry --shell "$W" 2>/dev/null) || return 1
  local X Y WIDTH HEIGHT
  eval "$(echo "$geo" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
  [ "$WIDTH" = "$w" ] && [ "$HEIGHT" = "$h" ] && [ "$X" = $(((sw - w) / 2)) ] && [ "$Y" = $(((sh - h) / 2)) ]
}

# Mouse events reach the window in the order sent: a click lands where the
# window stood when the step before had been seen.
click() { xdotool mousemove --window "$W" "$1" "$2" click 1; }

LAUNCHER="二代目 Rimoka"
# SDL drops a click that it reads within moments of the window taking the
# focus, as the click that gave the focus; a slow start would lose the first.
SIDEBRAWL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy SDL_MOUSE_FOCUS_CLICKTHROUGH=1 "$WORK/sidebrawl" &
PID=$!
wait_for "the launcher window" shown_window
wait_for "the launcher at its size" window_is "$LAUNCHER" 268 160

click 20 86      # BGMを鳴らす: untick
click 200 111    # キーコンフィグ
wait_for "the key dialog" window_is "キーコンフィグ" 240 200
click 24 100     # punch toggle in the dialog
xdotool key --window "$W" a
wait_for "the key shown in the caption" window_is "押されたキー：41" 240 200
click 44 181     # 設定する
wait_for "the launcher back" window_is "$LAUNCHER" 268 160
if command -v import >/dev/null; then import -window "$W" "$ART_DIR/launcher.png" || true; fi
click 68 113     # ゲームをはじめる

# The title follows the start: Escape quits from it (after the loading mode
# when the colour-table caches are missing, which lets keys pass unseen).
start=$SECONDS
while kill -0 "$PID" 2>/dev/null && [ $((SECONDS - start)) -lt "$LIMIT" ]; do
  xdotool key --window "$W" Escape 2>/dev/null || true
  sleep 0.2
done
if kill -0 "$PID" 2>/dev/null; then echo "game did not end on Escape"; exit 1; fi
wait "$PID" || true
PID=""

INI="$WORK/keycfg.ini"
grep -q "^doPlayBGM=0" "$INI" || { echo "BGM box not saved"; cat "$INI"; exit 1; }
grep -q "^doAlpha=1" "$INI" || { echo "translucency box lost"; cat "$INI"; exit 1; }
grep -q "^Punch=65" "$INI" || { echo "punch key not bound"; cat "$INI"; exit 1; }
LOG=$(iconv -f CP932 -t UTF-8 "$WORK/RIMLOG.txt")
# (Read from a string: grep -q leaving a pipe early fails the pipe under pipefail.)
grep -q "初期化完了!" <<<"$LOG" || { echo "start sequence missing from the log"; echo "$LOG"; exit 1; }
grep -q "ゲームを終了します..." <<<"$LOG" || { echo "shut-down missing from the log"; exit 1; }
cp "$INI" "$ART_DIR/keycfg.ini"
echo "launcher driven: ok"
