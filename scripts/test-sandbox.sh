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
rc=0
"$@" || rc=$?
exit $rc
