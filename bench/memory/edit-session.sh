#!/usr/bin/env bash
# The app process's private memory over a long editing session in an editor
# window (bench/memory/edit-session.mjs): the real program under a virtual
# display, inside a private D-Bus session, on a home of its own.
# EDIT_SESSION_EDITS sets the number of edits (2000 unless told).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
home=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-edit-session-XXXXXX")
# The session's bus starts services (keyring, accessibility) that outlive it;
# end the ones that carry our home, and only those.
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
# The session daemons chatter on stderr; the bench keeps its own on fd 3.
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
  bash -c 'exec node "$0/edit-session.mjs" "$1" 2>&3' "$here" "$build" 3>&2 2>/dev/null
