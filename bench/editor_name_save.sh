#!/usr/bin/env bash
# The editor page with the largest level in the desktop app: from a name
# keystroke to its save's answer, against a bare level_save of the same
# content from the same page; and how many saves a burst of typing sends.
# The real program under a virtual display, in a private D-Bus session, on a
# home of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
export TESSALOOM_FAKE_GAME=$build/fake_game
exec dbus-run-session -- "$here/../scripts/virtual-display" node "$here/editor/name-save.mjs" "$build"
