#!/usr/bin/env bash
# Drives the real launcher window with X events: ticks a box, binds a key in
# the key dialog, starts the game; then checks the options file and the run
# log. Keeps a screenshot of the launcher as an artefact.
# Usage: launcher_xvfb_test.sh GAME_FOLDER ARTEFACT_FOLDER
set -euo pipefail
GAME_DIR=$1
ART_DIR=$2
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "no X display or xdotool: skipped"
  exit 77
fi
WORK=$(mktemp -d)
trap 'kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
cp -r "$GAME_DIR"/. "$WORK"/
rm -f "$WORK/keycfg.ini" "$WORK/RIMLOG.txt"
mkdir -p "$ART_DIR"

SIDEBRAWL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy "$WORK/sidebrawl" &
PID=$!
W=""
for _ in $(seq 1 100); do
  W=$(xdotool search --pid "$PID" --name "Rimoka" 2>/dev/null | head -n 1 || true)  # found once: captions change later
  [ -n "$W" ] && break
  sleep 0.1
done
[ -n "$W" ] || { echo "launcher window did not appear"; exit 1; }
xdotool search --sync --onlyvisible --pid "$PID" >/dev/null 2>&1 || true
sleep 1
xdotool windowfocus --sync "$W" || true
click() { xdotool mousemove --window "$W" "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.6; }

click 20 86      # BGMを鳴らす: untick
if command -v import >/dev/null; then import -window "$W" "$ART_DIR/launcher.png" || true; fi
click 200 111    # キーコンフィグ
click 24 100     # punch toggle in the dialog
xdotool key --window "$W" a
sleep 0.3
click 44 181     # 設定する
click 68 113     # ゲームをはじめる

# The title follows the start: Escape quits from it (after the loading mode
# when the colour-table caches are missing).
for _ in $(seq 1 60); do
  kill -0 "$PID" 2>/dev/null || break
  xdotool key --window "$W" Escape 2>/dev/null || true
  sleep 0.5
done
if kill -0 "$PID" 2>/dev/null; then echo "game did not end on Escape"; exit 1; fi
wait "$PID" || true

INI="$WORK/keycfg.ini"
grep -q "^doPlayBGM=0" "$INI" || { echo "BGM box not saved"; cat "$INI"; exit 1; }
grep -q "^doAlpha=1" "$INI" || { echo "translucency box lost"; cat "$INI"; exit 1; }
grep -q "^Punch=65" "$INI" || { echo "punch key not bound"; cat "$INI"; exit 1; }
LOG=$(iconv -f CP932 -t UTF-8 "$WORK/RIMLOG.txt")
echo "$LOG" | grep -q "初期化完了!" || { echo "start sequence missing from the log"; echo "$LOG"; exit 1; }
echo "$LOG" | grep -q "ゲームを終了します..." || { echo "shut-down missing from the log"; exit 1; }
cp "$INI" "$ART_DIR/keycfg.ini"
echo "launcher driven: ok"
