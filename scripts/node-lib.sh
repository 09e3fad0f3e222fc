# Sourced by the scripts that need Node.js: which one to use.
# Angular 21 needs Node 20.19 or later with npm. A system Node that old or
# newer is used as it is; otherwise the project's own in .tools/node, which
# scripts/ensure-node fetches, goes first on PATH. The system's Node is never
# changed.

node_tools_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/node

# The certificate authorities Debian's programs trust, curl among them, and
# with them the authority of a proxy that intercepts HTTPS once it is added.
# The project's own Node.js brings a list of its own instead, so it is told
# of this one too, unless NODE_EXTRA_CA_CERTS names another (npm's cafile,
# when set, replaces both for npm's requests).
system_ca_store=/etc/ssl/certs/ca-certificates.crt

# node_accepted VERSION: whether a `node --version` text is 20.19 or later.
node_accepted() {
  [[ $1 =~ ^v([0-9]+)\.([0-9]+)\. ]] || return 1
  ((BASH_REMATCH[1] > 20 || (BASH_REMATCH[1] == 20 && BASH_REMATCH[2] >= 19)))
}

# system_node_accepted: whether the node first on PATH will do, with an npm.
system_node_accepted() {
  node_accepted "$(node --version 2>/dev/null)" && command -v npm > /dev/null
}

# system_node_text: what the system offers, for messages.
system_node_text() {
  local version
  version=$(node --version 2>/dev/null) || version=
  if [[ -z $version ]]; then
    echo "no node"
  elif command -v npm > /dev/null; then
    echo "node $version"
  else
    echo "node $version without npm"
  fi
}
