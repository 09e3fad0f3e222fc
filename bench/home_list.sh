#!/usr/bin/env bash
# The level list in the desktop app's web view: its update after one level's
# "levels-changed" against its first render, with 200 levels that have
# screenshots. The real program under a virtual display, in a private D-Bus
# session, on a home of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
export TESSALOOM_FAKE_GAME=$build/fake_game
exec dbus-run-session -- "$here/../scripts/virtual-display" node "$here/home/list-update.mjs" "$build"
