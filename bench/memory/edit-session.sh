#!/usr/bin/env bash
# The app process's private memory over a long editing session in an editor
# window (bench/memory/edit-session.mjs): the real program under a virtual
# display, inside a private D-Bus session, on a home of its own.
# EDIT_SESSION_EDITS sets the number of edits (2000 unless told).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
. "$here/session.bash"
in_session tessaloom-edit-session "$here/edit-session.mjs" "$build"
