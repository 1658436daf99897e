#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a given time on its corpus.
#   fuzz/run.sh [seconds per target] [target ...]     (default: 60 seconds, every target)
#   fuzz/run.sh --merge [target ...]                   folds what the runs found into fuzz/corpus/
# New inputs go to build-fuzz/corpus/<target>/, the checked-in seeds in fuzz/corpus/<target>/ are
# only read. A finding stops its target and is kept as build-fuzz/artifacts/<target>-crash-...;
# the script then ends with status 1 after the other targets ran.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${QUILLMERE_FUZZ_BUILD:-$root/build-fuzz}"
all_targets=(numbers log_parser written_block callout_list netlog_cfg whole_run net_log wwiv5_config)

merge=0
seconds=60
if [[ "${1:-}" == "--merge" ]]; then
  merge=1
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")

# The targets write their BBS directories under TMPDIR; in memory they run several times faster.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
mkdir -p "$build/artifacts"

if [[ $merge == 1 ]]; then
  for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    "$build/fuzz_$t" -merge=1 "$here/corpus/$t" "$build/corpus/$t" 2>&1 | grep -E "MERGE-OUTER: [0-9]+ new files" || true
  done
  exit 0
fi

failed=0
printf '%-13s %8s %12s %10s %8s %s\n' target seconds executions exec/s inputs result
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/fuzz_$t.log"
  status=0
  "$build/fuzz_$t" "$build/corpus/$t" "$here/corpus/$t" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" >"$log" 2>&1 || status=$?
  runs="$(grep -o 'stat::number_of_executed_units:[[:space:]]*[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  rate="$(grep -o 'stat::average_exec_per_sec:[[:space:]]*[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  inputs="$(( $(find "$build/corpus/$t" -type f | wc -l) + $(find "$here/corpus/$t" -type f | wc -l) ))"
  result=ok
  if [[ $status != 0 ]]; then
    result="FINDING (see $log)"
    failed=1
  fi
  printf '%-13s %8s %12s %10s %8s %s\n' "$t" "$seconds" "$runs" "$rate" "$inputs" "$result"
done
exit $failed
