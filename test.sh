#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual X server.
#   ./test.sh             normal build in build/
#   ./test.sh --sanitize  the same suite with AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build
flags=()
skip=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags+=(-DSANITIZE=ON)
  # The sanitized build has no benchmarks: what they would time is the sanitizers.
  skip=(-E '_bench$')
  shift
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_PARTS= "${flags[@]}" >/dev/null
cmake --build "$build"
cd "$build"
# Twice as many tests at once as processors: many tests spend most of their time waiting (a
# scale's pauses and time-outs, a serial line's speed), and the processors would stand idle.
jobs=$(($(nproc) * 2))
# CTest starts the tests that took longest last time first, so that a run does not end on one
# long test with the other processors idle; what they took is kept outside the clone, for the
# machine's next run from a fresh one.
costs=${XDG_CACHE_HOME:-$HOME/.cache}/morvane/$build-test-costs.txt
mkdir -p Testing/Temporary
if [ -f "$costs" ] && [ ! -f Testing/Temporary/CTestCostData.txt ]; then
  cp "$costs" Testing/Temporary/CTestCostData.txt
fi
rc=0
# -noreset: by default the server resets whenever its last client leaves, and a program that
# connects during the reset is turned away ("cannot start the toolkit"); with tests starting and
# ending beside each other, the server is left without a client many times in a run.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
  ctest --output-on-failure --no-tests=error -j"$jobs" "${skip[@]}" "$@" || rc=$?
if [ -f Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p "$(dirname "$costs")"
  cp Testing/Temporary/CTestCostData.txt "$costs.tmp" && mv "$costs.tmp" "$costs"
fi
# The benchmarks assert nothing about time: what they measured is shown here, from the run's log.
log=Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  awk '/^[0-9]+\/[0-9]+ Testing: /{name=$3} /^Output:/{show = (name ~ /_bench$/); getline; next}
       /^<end of output>/{show=0} show && NF && !/^\[/' "$log"
fi
echo "Test artifacts (screenshots, pictures): $(pwd)/artifacts"
exit $rc
