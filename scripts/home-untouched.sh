#!/usr/bin/env bash
# home-untouched.sh <command>...: runs the command as a user's shell would (a home of its own
# that is empty, none of the XDG folders or settings a test's sandbox sets), then fails when
# anything was left in that home. Given a test suite started the way CTest starts it, it shows
# that the suite keeps to its sandbox.
set -euo pipefail
user=$(mktemp -d "${TMPDIR:-/tmp}/morvane-user.XXXXXX")
trap 'rm -rf "$user"' EXIT
rc=0
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
  -u GSETTINGS_BACKEND -u DBUS_SESSION_BUS_ADDRESS HOME="$user" "$@" || rc=$?
if [ $rc -ne 0 ]; then
  echo "home-untouched: the command failed ($rc)" >&2
  exit $rc
fi
left=$(cd "$user" && find . -mindepth 1 | sort)
if [ -n "$left" ]; then
  echo "home-untouched: left in the home:" >&2
  echo "$left" >&2
  exit 1
fi
echo "home-untouched: the home is still empty"
