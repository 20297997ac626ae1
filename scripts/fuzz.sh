#!/usr/bin/env bash
# Runs each differential fuzz target for a set time, side by side, from the
# seed corpus in tests/fuzz/corpus; what the fuzzer adds goes to the build
# folder. Fails when any target finds an input that tells the two apart.
#   scripts/fuzz.sh BUILD_DIR SECONDS JOBS
set -euo pipefail

build=${1:-build-fuzz}
seconds=${2:-600}
jobs=${3:-$(nproc)}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
targets=(record_value long_list)

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DLEDGIO_FUZZ=ON -DLEDGIO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

pids=()
for target in "${targets[@]}"; do
  work="$build/fuzz-corpus/$target"
  mkdir -p "$work" "$build/fuzz-findings/$target"
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=60 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$target/" \
    "$work" "$source_dir/tests/fuzz/corpus/$target" >"$build/fuzz-$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: no finding in ${seconds} s"
  else
    echo "fuzz_$target: FOUND a difference (see $build/fuzz-$target.log and $build/fuzz-findings/$target)"
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|^Done [0-9]+ runs" "$build/fuzz-$target.log" || true
done
exit $status
