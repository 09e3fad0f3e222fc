# Sourced by the editor benches: `test_pages SCRATCH` prints the folder of
# the editor pages built with the test seams (whose pass measures the
# benches read): TESSALOOM_WEB_DIST if set, else pages built into SCRATCH.
test_pages() {
  if [[ -n ${TESSALOOM_WEB_DIST:-} ]]; then
    echo "$TESSALOOM_WEB_DIST"
    return
  fi
  (cd "$(dirname "${BASH_SOURCE[0]}")/../../web" && npx ng build --output-path "$1/dist" --progress=false \
    --define "TESSALOOM_API_URL='http://127.0.0.1:18765'" --define "TESSALOOM_STORE_PAGE_URL=''" \
    --define "TESSALOOM_DONATION_PAGE_URL=''" --define "TESSALOOM_DONATION_IMAGE_URL=''" \
    --define "TESSALOOM_TEST_SEAMS=true" >/dev/null) || return
  echo "$1/dist/browser"
}
