#!/usr/bin/env bash
# Replays re-simulate bit for bit: records scripted plays with the default
# build, checks that each playback gives the lines of its live play, and that
# the debug build (g++ -O0) and a clang build (-O2) play the same files to the
# same lines. Every build reads a copy of the default build's game folder.
# Last, the game plays one of the files with --headless.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
OUT=${SB_REPLAYCHECK_DIR:-build/replaycheck}
START=$SECONDS

# name stage chara level seed style explore-ms max-frames: what the play reaches
PLAYS=(
  "street 1 0 1 5 fight   50000 3300"  # a map change, two enemies down, the boss met
  "arcade 2 1 1 2 fight   50000 3500"  # a map change, the boss met
  "boss   2 2 1 3 fight   50000 6000"  # the boss beaten: the tally ends the recording
  "boss2  3 2 1 1 fight   50000 6000"  # the boss beaten on the third stage
  "defeat 3 3 1 4 fight   50000 6000"  # the player's defeat
  "timid  1 3 0 2 passive 30000 5000"  # the easiest difficulty, a player who hardly fights back: defeat
  "level4 1 1 4 1 fight   50000 3000"  # the hardest difficulty
  "idle   2 0 1 1 idle        0 6000"  # no input in the arena: the thugs strike each other down
  "idle4  3 0 4 1 idle        0 6000"  # no input, the hardest difficulty: a thug passes a wall's corner
)
BUILDS=(default debug clang)

echo "== replay checker: building (default, debug, clang)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$JOBS" --target replaycheck sidebrawl >/dev/null
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$JOBS" --target replaycheck >/dev/null
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$JOBS" >/dev/null
tool() {
  case "$1" in
    default) echo build/tools/replaycheck/replaycheck ;;
    debug) echo build-debug/tools/replaycheck/replaycheck ;;
    clang) echo build-clang/tools/replaycheck/replaycheck ;;
  esac
}

rm -rf "$OUT"
mkdir -p "$OUT"
# A scratch copy of the default build's game folder: plays write high scores,
# options and the run log there.
ROOT=$OUT/game
cp -r build/game "$ROOT"
fail=0
frames=0
for play in "${PLAYS[@]}"; do
  read -r name stage chara level seed style explore max <<<"$play"
  status=0
  "$(tool default)" record --root "$ROOT" --save "$OUT/$name" --stage "$stage" --chara "$chara" --level "$level" \
    --seed "$seed" --style "$style" --explore "$explore" --frames "$max" >"$OUT/$name.live" 2>"$OUT/$name.log" ||
    status=$?
  if [ "$status" -ne 0 ]; then
    echo "   FAIL $name: the recording ended with status $status (log in $OUT/$name.log)"
    fail=1
    continue
  fi
  rec="$OUT/$name/RE_000.rec"
  n=$(($(wc -l <"$OUT/$name.live") - 1))
  frames=$((frames + n))
  echo "-- $name: $n frames; $(sed -n 's/^replaycheck: [^:]*: [0-9]* frames written, //p' "$OUT/$name.log")"
  for b in "${BUILDS[@]}"; do
    status=0
    "$(tool "$b")" play "$rec" --root "$ROOT" >"$OUT/$name.$b" 2>>"$OUT/$name.log" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "   FAIL $name: the $b build's playback ended with status $status (log in $OUT/$name.log)"
      fail=1
      continue
    fi
    # Playback must give the live lines; the other builds the default build's.
    ref="$OUT/$name.live"
    what="playback ($b) against the live play"
    if [ "$b" != default ]; then
      ref="$OUT/$name.default"
      what="the $b build against the default build"
    fi
    if ! cmp -s "$ref" "$OUT/$name.$b"; then
      line=$(cmp "$ref" "$OUT/$name.$b" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p' || true)
      echo "   FAIL $name: $what, from line ${line:-?} on (replay $rec, lines in $OUT/$name.*)"
      fail=1
    fi
  done
done
# The game itself plays a replay headless to its end, and the program ends.
headless_rec="$ROOT/save/RC_headless_check.rec"
if ! cp "$OUT/boss/RE_000.rec" "$headless_rec" ||
  ! timeout 300 "$ROOT/sidebrawl" --headless "$(basename "$headless_rec")" >"$OUT/headless.log" 2>&1; then
  echo "   FAIL: sidebrawl --headless did not play $headless_rec to its end (log in $OUT/headless.log)"
  fail=1
fi

echo "== replay checker: ${#PLAYS[@]} plays, $frames frames, builds ${BUILDS[*]}; $((SECONDS - START)) s"
if [ "$fail" -ne 0 ]; then
  echo "   'replaycheck play FILE --detail' prints the hashed fields of every frame" >&2
  exit 1
fi
