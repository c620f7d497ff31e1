#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
secs=${1:-20}
# Only the folders that declare fuzz targets are built, with the shared
# libraries they link.
parts=$( { printf 'platform\ncommon\ncommon/hangul\n'
           grep -l 'morvane_fuzz(' --include=CMakeLists.txt -r . | grep -v '^./build' | grep -v '^./cmake/' \
             | xargs -r -n1 dirname | sed 's|^\./||' | sort; } | awk '!seen[$0]++' | paste -sd ';')
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DMORVANE_PARTS="$parts" >/dev/null
cmake --build build-fuzz --target morvane_fuzz_all
# One target per processor at a time; each prints its lines when it ends, and any
# failure fails the run.
# A target's <name>.args beside it holds its own options (-max_len=...) and seed folders, one
# a line; new inputs go to the corpus folder, which comes first, never to the seeds.
fuzz_one() {
  local t=$1 secs=$2 name log rc=0 options=() seeds=()
  name=$(basename "$t")
  mkdir -p "build-fuzz/corpus/$name" build-fuzz/logs
  log=build-fuzz/logs/$name.log
  if [ -f "$t.args" ]; then
    mapfile -t options < <(grep '^-' "$t.args" || true)
    mapfile -t seeds < <(grep -v '^-' "$t.args" | grep -v '^$' || true)
  fi
  UBSAN_OPTIONS=halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "$t" -max_total_time="$secs" -print_final_stats=0 "${options[@]}" "build-fuzz/corpus/$name" "${seeds[@]}" \
    >"$log" 2>&1 || rc=$?
  if [ $rc -eq 0 ]; then
    printf '== %s for %ss\n%s\n' "$name" "$secs" "$(tail -n 3 "$log")"
  else
    printf '== %s FAILED (exit %s)\n%s\n' "$name" "$rc" "$(tail -n 60 "$log")"
  fi
  return $rc
}
export -f fuzz_one
find build-fuzz/fuzz -maxdepth 1 -name 'fuzz_*' ! -name '*.args' -type f -executable | sort \
  | xargs -r -P "$(nproc)" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$secs"
