#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side for a
# bounded time, each from its growing corpus and the seeds the data generator
# writes. Any sanitizer report (UBSan's too) stops its target, which saves the
# input under build-fuzz/crashes/<target>/; once all have finished the script
# prints a summary and fails when a target found something (an input that
# runs longer than 30 s counts as a hang).
# SB_FUZZ_SECONDS sets the time per target (default 60); SB_FUZZ_JOBS the
# number of targets at once (default below, never more than the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${SB_FUZZ_SECONDS:-60}
RSS_MB=2048  # per target: libFuzzer ends a target that grows beyond it
out=build-fuzz
logs=$out/logs
crashes=$out/crashes

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
seeds=$out/seeds
$out/tools/sb_datagen --corpus "$seeds"

# Each target may reach RSS_MB before it is stopped: run only as many at once
# as fit into the memory available now, less 2 GiB for everything else.
avail_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
jobs=$(( (avail_mb - 2048) / RSS_MB ))
if [ -n "${SB_FUZZ_JOBS:-}" ]; then jobs=$SB_FUZZ_JOBS; fi
if (( jobs > $(nproc) )); then jobs=$(nproc); fi
if (( jobs < 1 )); then jobs=1; fi

rm -rf "$logs" "$out/tmp" "$out/canary"
mkdir -p "$logs" "$out/tmp"
# What a stopped target leaves in its temporary folder stays in build-fuzz.
export TMPDIR=$PWD/$out/tmp
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# One run of a libFuzzer executable: its output goes to logs/NAME.log, its
# exit code to logs/NAME.rc.
run() {  # NAME EXECUTABLE ARGUMENTS...
  local name=$1 exe=$2 rc=0
  shift 2
  mkdir -p "$crashes/$name"
  "$exe" -rss_limit_mb="$RSS_MB" -max_len=65536 -timeout=30 -print_final_stats=1 \
         -artifact_prefix="$crashes/$name/" "$@" >"$logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$name.rc"
}

# The canary's inputs must each stop it with this report and the input saved
# (one run past its seed, so that it cannot find the other faults instead).
declare -A canary_report=(
  [ub]='runtime error: signed integer overflow'
  [heap]='ERROR: AddressSanitizer: heap-buffer-overflow'
  [leak]='ERROR: LeakSanitizer: detected memory leaks'
)
canaries=(ub heap leak)
targets=()
shopt -s nullglob
for f in $out/tests/fuzz/*_fuzz; do targets+=("$(basename "$f")"); done
echo "fuzzing ${#targets[@]} targets for ${SECONDS_PER_TARGET}s each, $jobs at once (${avail_mb} MiB available, ${RSS_MB} MiB a target)"

start=$SECONDS
running=0
slot() {
  if (( running >= jobs )); then
    wait -n || true
    running=$((running - 1))
  fi
  running=$((running + 1))
}
for kind in "${canaries[@]}"; do
  mkdir -p "$out/canary/$kind"
  printf '%s' "$kind" >"$out/canary/$kind/input"
  rm -rf "$crashes/canary-$kind"
  slot
  run "canary-$kind" $out/tests/fuzz/sanitizer_canary -runs=1 "$out/canary/$kind" &
done
for name in "${targets[@]}"; do
  mkdir -p "$out/corpus/$name" "$seeds/$name"
  slot
  run "$name" "$out/tests/fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" "$out/corpus/$name" "$seeds/$name" &
done
wait

# The path of the input a stopped run saved, if any.
saved() { sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$logs/$1.log" | tail -n 1; }
stat_of() { sed -n "s/^stat::$2: *//p" "$logs/$1.log" | tail -n 1; }

failed=()
report_start='runtime error:|==[0-9]+==ERROR|ERROR: libFuzzer'
for kind in "${canaries[@]}"; do
  name=canary-$kind
  input=$(saved "$name")
  if [ "$(cat "$logs/$name.rc")" = 0 ] || ! grep -q -F "${canary_report[$kind]}" "$logs/$name.log" ||
     [ -z "$input" ] || ! cmp -s "$input" "$out/canary/$kind/input"; then
    echo "!! sanitizer_canary on \"$kind\" did not stop with \"${canary_report[$kind]}\" and its input saved: see $logs/$name.log"
    failed+=("$name")
  fi
done
printf '%-20s %-6s %10s %8s %6s %7s\n' target result runs exec/s cov rss_mb
for name in "${targets[@]}"; do
  rc=$(cat "$logs/$name.rc")
  result=ok
  if [ "$rc" != 0 ]; then result=FAILED; failed+=("$name"); fi
  cov=$(sed -n 's/.* cov: \([0-9]*\) .*/\1/p' "$logs/$name.log" | tail -n 1)
  printf '%-20s %-6s %10s %8s %6s %7s\n' "$name" "$result" "$(stat_of "$name" number_of_executed_units)" \
         "$(stat_of "$name" average_exec_per_sec)" "${cov:-?}" "$(stat_of "$name" peak_rss_mb)"
done
echo "fuzzing took $((SECONDS - start)) s; with the build, $SECONDS s"

for name in "${failed[@]}"; do
  if [[ $name == canary-* ]]; then continue; fi
  log=$logs/$name.log
  echo
  echo "== $name stopped (exit $(cat "$logs/$name.rc")); whole output: $log"
  # The report: from its first line to its summary, at most 40 lines.
  if grep -q -E "$report_start" "$log"; then
    awk -v start="$report_start" '$0 ~ start { on = 1 } on { print; if (/^SUMMARY:/ || ++n == 40) exit }' "$log"
  else
    tail -n 40 "$log"
  fi
  input=$(saved "$name")
  if [ -n "$input" ]; then
    echo "saved input: $input"
    echo "replay: $out/tests/fuzz/$name $input"
  fi
done
if (( ${#failed[@]} > 0 )); then
  echo
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
