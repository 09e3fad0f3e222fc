#!/usr/bin/env bash
# Memory of the main window against a bare WebKitGTK window: both real
# programs under a virtual display, inside a private D-Bus session as a
# desktop would give them. The session's services get a home of their own,
# so nothing here reaches the real one.
# With --screenshots OUT, it takes the splash and home shots of each build
# instead and compares them pixel for pixel with the first build's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=measure.mjs
args=()
if [[ ${1:-} == --screenshots ]]; then
  script=screenshots.mjs
  args=("$(realpath "$2")")
  shift 2
fi
# The first build is measured; any further ones are compared with it in the same rounds.
builds=()
for b in "${@:-build}"; do builds+=("$(realpath "$b")"); done
home=$(mktemp -d "${TMPDIR:-/tmp}/tessaloom-memory-session-XXXXXX")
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
# The session daemons chatter on stderr; the measure keeps its own on fd 3.
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
  bash -c 'exec node "$0/memory/$1" "${@:2}" 2>&3' "$here" "$script" "${args[@]}" "${builds[@]}" 3>&2 2>/dev/null
