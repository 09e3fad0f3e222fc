#!/usr/bin/env bash
# The 3D scene against the bare reference, on the rendering test page in
# headless Chromium and in WebKitGTK (under a virtual display).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
node "$here/view/run-view-bench.mjs" chromium
"$here/../scripts/virtual-display" node "$here/view/run-view-bench.mjs" webkitgtk
