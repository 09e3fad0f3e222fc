#!/usr/bin/env bash
# The accessible buttons' placing pass on the built editor page in headless
# Chromium, on the largest level and on the checkerboard, against a bare
# loop in a page of its own writing as many transforms to as many absolutely
# placed buttons. The pass's measure exists in the test build only: pass its
# pages in TESSALOOM_WEB_DIST, or they are built here into a scratch folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$here/editor/test-pages.sh"
pages=$(test_pages "$scratch")
node "$here/editor/view-buttons.mjs" "$pages"
