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
pages=${TESSALOOM_WEB_DIST:-}
if [[ -z $pages ]]; then
  (cd "$here/../web" && npx ng build --output-path "$scratch/dist" --progress=false \
    --define "TESSALOOM_API_URL='http://127.0.0.1:18765'" --define "TESSALOOM_STORE_PAGE_URL=''" \
    --define "TESSALOOM_DONATION_PAGE_URL=''" --define "TESSALOOM_DONATION_IMAGE_URL=''" \
    --define "TESSALOOM_TEST_SEAMS=true" >/dev/null)
  pages=$scratch/dist/browser
fi
node "$here/editor/view-buttons.mjs" "$pages"
