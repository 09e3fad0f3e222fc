#!/usr/bin/env bash
# A Delete and a paint on the built editor page holding the largest level,
# each from its event to its frame's end on the page's main thread, against
# a plain frame's script, in headless Chromium. The frame's measure exists in
# the test build only: pass its pages in TESSALOOM_WEB_DIST, or they are
# built here into a scratch folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$here/editor/test-pages.sh"
pages=$(test_pages "$scratch")
node "$here/editor/view-edits.mjs" "$pages"
