#!/usr/bin/env bash
# The level view's frames while orbiting the largest level, against the bare
# reference, on the rendering test page in headless Chromium; then the same
# orbit on the built editor page with the accessible buttons in place
# (printed beside Chromium's figures); then the rendering test page in
# WebKitGTK (under a virtual display).
# The editor page's pass measures exist in the test build only: pass its
# pages in TESSALOOM_WEB_DIST, or they are built here into a scratch folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
FRAME_BENCH_OUT=$scratch/frame.json node "$here/view/run-frame-bench.mjs" chromium
source "$here/editor/test-pages.sh"
pages=$(test_pages "$scratch")
FRAME_BENCH_OUT=$scratch/frame.json node "$here/editor/view-orbit.mjs" "$pages"
"$here/../scripts/virtual-display" node "$here/view/run-frame-bench.mjs" webkitgtk
