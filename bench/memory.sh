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
. "$here/memory/session.bash"
in_session tessaloom-memory-session "$here/memory/$script" "${args[@]}" "${builds[@]}"
