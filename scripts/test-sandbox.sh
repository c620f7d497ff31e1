#!/usr/bin/env bash
# Runs a test program in a sandbox of its own: a fresh, empty home and XDG folders, removed when
# it ends, GLib's settings held in memory and no session bus to reach. What the toolkit keeps for
# a user (the recent-files list, the settings' cache) then never lands in the user's home, nor in
# another test's.
set -euo pipefail
root=$(mktemp -d "${TMPDIR:-/tmp}/morvane-test.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -m 700 "$root/home" "$root/data" "$root/config" "$root/cache" "$root/state" "$root/runtime"
export HOME=$root/home
export XDG_DATA_HOME=$root/data
export XDG_CONFIG_HOME=$root/config
export XDG_CACHE_HOME=$root/cache
export XDG_STATE_HOME=$root/state
export XDG_RUNTIME_DIR=$root/runtime
export GSETTINGS_BACKEND=memory
# A bus address where nothing listens: the user's session services are never asked, and GLib
# starts no bus of its own for the display.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/no-bus
# How much slower than a quiet machine this one runs now: the load per processor this test may
# use, from 1 to 10, times the build's own slowness (a sanitized build's), unless the caller set
# it. Every limit the test waits within, and the test's own limit below, is a quiet machine's
# limit times this factor (tests/support/TimeFactor.h).
if [ -z "${MORVANE_TIME_FACTOR:-}" ]; then
  read -r load _ </proc/loadavg
  MORVANE_TIME_FACTOR=$(awk -v l="$load" -v n="$(nproc)" \
    -v b="${MORVANE_BUILD_SLOWNESS:-1}" \
    'BEGIN { f = l / n; if (f < 1) f = 1; if (f > 10) f = 10; if (b > 1) f *= b; printf "%.1f", f }')
fi
export MORVANE_TIME_FACTOR
rc=0
if [ -n "${MORVANE_TEST_LIMIT_SECONDS:-}" ]; then
  # CTest's own limit is this one's ceiling (CMake sets it to the factor's maximum).
  limit=$(awk -v s="$MORVANE_TEST_LIMIT_SECONDS" -v f="$MORVANE_TIME_FACTOR" 'BEGIN { printf "%d", s * f + 0.5 }')
  timeout --kill-after=15 "$limit" "$@" || rc=$?
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    echo "test-sandbox: the test had not ended within ${limit} s (${MORVANE_TEST_LIMIT_SECONDS} s on a quiet machine, times ${MORVANE_TIME_FACTOR}); stopped" >&2
  fi
else
  "$@" || rc=$?
fi
exit $rc
