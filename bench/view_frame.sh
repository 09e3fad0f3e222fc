#!/usr/bin/env bash
# The level view's frames while orbiting the largest level, against the bare
# reference, on the rendering test page in headless Chromium and in
# WebKitGTK (under a virtual display).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
node "$here/view/run-frame-bench.mjs" chromium
xvfb-run -a -s "-screen 0 1920x1080x24" node "$here/view/run-frame-bench.mjs" webkitgtk
