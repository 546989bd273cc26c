#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# from its growing corpus and the seeds the data generator writes.
# SB_FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${SB_FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
seeds=build-fuzz/seeds
build-fuzz/tools/sb_datagen --corpus "$seeds"
shopt -s nullglob
for f in build-fuzz/tests/fuzz/*_fuzz; do
  name=$(basename "$f")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus" "$seeds/$name"
  echo "== fuzzing $name for ${SECONDS_PER_TARGET}s"
  "$f" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 \
       "$corpus" "$seeds/$name" 2>&1 | tail -n 3
done
