# Sourced by the memory benches (not run by itself: its name keeps it out of
# the bench runner's *.sh loop).

# Found when sourced: a bench may change folder before it starts a session.
session_display=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/virtual-display

# in_session PREFIX SCRIPT [ARG...] runs `node SCRIPT ARG...` under a virtual
# display inside a private D-Bus session, as a desktop would give it. The
# session's services get a home of their own, a temporary folder named after
# PREFIX, so nothing here reaches the real one.
in_session() {
  session_home=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
  trap end_session EXIT
  export HOME=$session_home XDG_DATA_HOME=$session_home/.local/share \
    XDG_CONFIG_HOME=$session_home/.config XDG_CACHE_HOME=$session_home/.cache
  # The session daemons chatter on stderr; the script keeps its own on fd 3.
  dbus-run-session -- "$session_display" \
    bash -c 'exec node "$0" "$@" 2>&3' "$2" "${@:3}" 3>&2 2>/dev/null
}

# The session's bus starts services (keyring, accessibility) that outlive it;
# end the ones that carry our home, and only those.
end_session() {
  for environ in /proc/[0-9]*/environ; do
    if tr '\0' '\n' 2>/dev/null < "$environ" | grep -qx "HOME=$session_home"; then
      pid=${environ#/proc/}; pid=${pid%/environ}
      [[ $pid != "$$" ]] && kill "$pid" 2>/dev/null
    fi
  done
  rm -rf "$session_home"
}
