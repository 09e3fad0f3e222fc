#!/usr/bin/env bash
# The application's own memory around many screenshots (screenshots-memory.mjs),
# under a virtual display inside a private D-Bus session whose services get
# a home of their own, as bench/memory.sh runs its measure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
. "$here/session.bash"
in_session tessaloom-screenshot-memory-session "$here/screenshots-memory.mjs" "$build"
