#!/usr/bin/env bash
# The view's hit test against three's raycaster over the same instanced
# meshes, at 50 points over the largest level, in Node.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
node "$here/view/hit-at.mjs"
