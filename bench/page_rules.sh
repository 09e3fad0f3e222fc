#!/usr/bin/env bash
# Page benches: page code timed in headless Chromium against a reference on
# the same data, one bench/page/*.bench.ts at a time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
status=0
for b in "$here"/page/*.bench.ts; do
  echo "-- $(basename "$b")"
  node "$here/page/run-page-bench.mjs" "$b" || status=1
done
exit $status
