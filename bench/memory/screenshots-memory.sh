#!/usr/bin/env bash
# The application's own memory around many screenshots (screenshots-memory.mjs),
# under a virtual display inside a private D-Bus session whose services get
# a home of their own, as bench/memory.sh runs its measure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
home=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-screenshot-memory-session-XXXXXX")
# The session's bus starts services that outlive it; end the ones that
# carry our home, and only those.
cleanup() {
  for environ in /proc/[0-9]*/environ; do
    if tr '\0' '\n' 2>/dev/null < "$environ" | grep -qx "HOME=$home"; then
      pid=${environ#/proc/}; pid=${pid%/environ}
      [[ $pid != "$$" ]] && kill "$pid" 2>/dev/null
    fi
  done
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
# The session daemons chatter on stderr; the measure keeps its own on fd 3.
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
  bash -c 'exec node "$0/screenshots-memory.mjs" "$1" 2>&3' "$here" "$build" 3>&2 2>/dev/null
