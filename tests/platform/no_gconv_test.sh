#!/usr/bin/env bash
# Texts never depend on the C library's converters: with GCONV_PATH naming a
# folder whose CP932 module is an empty file, the data generator, a recorded
# play, the playback of a play recorded with the converters and the game's
# headless run of it (run log, scores) give the same bytes and exit statuses
# as with the machine's own converters.
# Usage: no_gconv_test.sh SB_DATAGEN REPLAYCHECK SIDEBRAWL
set -euo pipefail
DATAGEN=$(realpath "$1")
REPLAYCHECK=$(realpath "$2")
GAME=$(realpath "$3")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

BROKEN=$WORK/gconv
mkdir -p "$BROKEN"
printf 'module\tINTERNAL\tCP932//\tCP932\t1\nmodule\tCP932//\tINTERNAL\tCP932\t1\n' >"$BROKEN/gconv-modules"
: >"$BROKEN/CP932.so"
# The broken folder really breaks the C library's CP932 (when iconv(1) is there to show it).
if command -v iconv >/dev/null && printf 'A' | GCONV_PATH=$BROKEN iconv -f UTF-8 -t CP932 >/dev/null 2>&1; then
  echo "GCONV_PATH=$BROKEN still converts to CP932"
  exit 1
fi

# Everything a run writes lands in its folder, named relative to it, so the
# two runs can be compared byte for byte. First the data generator; then, on
# a copy of the data the machine's converters gave, a recorded play, the
# playback of the replay file named second (else of its own recording), and
# the game's headless run of that file.
run() {
  local dir=$1 given=${2:-rec/RE_000.rec}
  mkdir -p "$dir"
  (
    cd "$dir"
    st=0
    "$DATAGEN" data >datagen.out 2>&1 || st=$?
    echo "datagen $st" >status
    if [ -d "$WORK/normal/data" ]; then cp -r "$WORK/normal/data" game; else cp -r data game; fi
    cp "$GAME" game/sidebrawl
    st=0
    "$REPLAYCHECK" record --root game --save rec --stage 2 --chara 2 --level 1 --seed 3 --style fight \
      --explore 50000 --frames 6000 >record.lines 2>record.log || st=$?
    echo "record $st" >>status
    cp "$given" given.rec || true
    st=0
    "$REPLAYCHECK" play given.rec --root game >play.lines 2>play.log || st=$?
    echo "play $st" >>status
    cp given.rec game/save/RC_check.rec || true
    st=0
    (cd game && ./sidebrawl --headless RC_check.rec >../headless.out 2>&1) || st=$?
    echo "headless $st" >>status
  )
}

run "$WORK/normal"
GCONV_PATH=$BROKEN run "$WORK/broken" "$WORK/normal/rec/RE_000.rec"

fail=0
if ! grep -q "boss beaten" "$WORK/normal/record.log" || grep -qv " 0$" "$WORK/normal/status"; then
  echo "the normal run did not beat the boss:"
  cat "$WORK/normal/status" "$WORK/normal/record.log"
  fail=1
fi
total=$(cd "$WORK/normal" && find . -type f | wc -l)
diff -rq "$WORK/normal" "$WORK/broken" >"$WORK/diff" || true
differ=$(wc -l <"$WORK/diff")
if [ "$differ" -ne 0 ]; then
  echo "without a CP932 converter $differ of $total files differ:"
  sed "s|$WORK/||g" "$WORK/diff"
  for f in play.lines status; do
    cmp "$WORK/normal/$f" "$WORK/broken/$f" 2>&1 | sed "s|$WORK/||g" || true
  done
  fail=1
fi
[ "$fail" -eq 0 ] && echo "$total files alike"
exit "$fail"
