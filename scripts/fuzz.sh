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
for t in build-fuzz/fuzz/fuzz_*; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "== $name for ${secs}s"
  UBSAN_OPTIONS=halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "$t" -max_total_time="$secs" -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
done
