#!/usr/bin/env bash
# Runs a test program under an X server of its own: keys and clicks sent through the server
# (XTest) then reach only this program's windows, and no other test's window takes the focus.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The server picks a free display number itself and writes it out once it accepts clients.
# -noreset: a server that resets when its last client leaves turns away a program that connects
# meanwhile (the test's own programs come and go).
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$out" 2>/dev/null &
server=$!
for _ in $(seq 1 600); do
  if [ -s "$out" ] || ! kill -0 "$server" 2>/dev/null; then
    break
  fi
  sleep 0.05
done
display=$(head -n1 "$out" | tr -dc '0-9')
if [ -z "$display" ]; then
  echo "own-display: the X server did not start" >&2
  kill "$server" 2>/dev/null || true
  exit 1
fi
rc=0
DISPLAY=":$display" "$@" || rc=$?
# The server ends at once on TERM; one that has not ended 10 s later is named and killed, so that
# it never holds a finished test up to its limit.
kill "$server" 2>/dev/null || true
for _ in $(seq 1 200); do
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$server" 2>/dev/null; then
  echo "own-display: the X server had not ended 10 s after TERM; killed" >&2
  kill -KILL "$server" 2>/dev/null || true
fi
wait "$server" 2>/dev/null || true
exit $rc
