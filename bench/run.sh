#!/bin/sh
# Benchmark of whole quillmere runs: builds a Release binary (in build-release/) when needed,
# makes the synthetic BBS directories (in build-bench/, kept for later runs on the same day),
# times every size against `wc -l` over its logs, every run pinned to one processor with
# `taskset -c N`, and prints wall time, CPU time and peak memory (each the minimum over its runs),
# the ratios between minimums and the targets.
# Exit status 0 when every target is met (and measured), 1 when one is not, 2 when the build fails.
#
#   bench/run.sh                    all sizes but wwiv5-clock
#   bench/run.sh --runs 3           the same, three runs each
#   bench/run.sh --cpu 3            pinned to processor 3 instead of the idlest one
#   bench/run.sh --sizes typical,hub --runs 3   a subset; targets it leaves unmeasured are not met
#   bench/run.sh --sizes wwiv5-days,wwiv5-empty   WWIV 5's net.log less what a run costs beside it
#   bench/run.sh --sizes wwiv5-days,wwiv5-decade,wwiv5-clock   WWIV 5, and net.log with a clock accident
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-release}
work=${BENCH_WORK:-$root/build-bench}

mkdir -p "$work"
log=$work/build.log
if ! { [ -f "$build/CMakeCache.txt" ] ||
       cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF; } >"$log" 2>&1 ||
   ! cmake --build "$build" --target quillmere -j4 >>"$log" 2>&1; then
  cat "$log" >&2
  exit 2
fi

timer=$work/time_run
if [ ! -x "$timer" ] || [ "$root/bench/time_run.cpp" -nt "$timer" ]; then
  ${CXX:-c++} -O2 -std=c++20 -o "$timer" "$root/bench/time_run.cpp"
fi

exec python3 "$root/bench/measure.py" --binary "$build/quillmere" --timer "$timer" --work "$work" "$@"
