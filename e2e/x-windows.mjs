// What the X window readers share: a python3-xlib prelude that opens the
// display and walks every window with its title, and a runner on Debian's
// own python3 (which has python3-xlib, whatever else comes first on PATH).
import { execFile } from 'node:child_process';

export const windowsPrelude = `
import json, sys
from Xlib import X, Xatom, display, error, protocol

d = display.Display()
net_wm_name = d.intern_atom('_NET_WM_NAME')
utf8 = d.intern_atom('UTF8_STRING')

def title(window):
    try:
        named = window.get_full_property(net_wm_name, utf8)
        if named:
            return named.value.decode('utf-8', 'replace')
        name = window.get_wm_name()
        return name.decode('latin-1') if isinstance(name, bytes) else name
    except error.XError:
        return None

def windows(window):
    yield window
    try:
        children = window.query_tree().children
    except error.XError:
        return
    for child in children:
        yield from windows(child)
`;

/** Runs `script` (after the prelude) with `args`; resolves to its standard output, or rejects with `err`. */
export function runXlib(script, args, options = {}) {
  return new Promise((resolve, reject) => {
    execFile('/usr/bin/python3', ['-c', windowsPrelude + script, ...args], options, (err, stdout, stderr) => {
      if (err) reject(Object.assign(err, { stderr }));
      else resolve(stdout);
    });
  });
}
