#!/usr/bin/env bash
# Starts the app as WebKitWebDriver asks, and records how it ended, so a test
# can check the exit code the driver itself never reports.
"$TESSALOOM_BINARY" "$@"
code=$?
[[ -n ${TESSALOOM_EXIT_FILE:-} ]] && echo "$code" > "$TESSALOOM_EXIT_FILE"
exit "$code"
