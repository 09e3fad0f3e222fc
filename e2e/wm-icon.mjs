// The icon a window gives the desktop: the images of its _NET_WM_ICON
// property, read through python3-xlib.
import { execFile } from 'node:child_process';

const script = `
import json, sys
from Xlib import X, Xatom, display, error

d = display.Display()
net_wm_name = d.intern_atom('_NET_WM_NAME')
net_wm_icon = d.intern_atom('_NET_WM_ICON')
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

# Each window titled so: the width and height of each image of its icon, in
# the property's order (width, height, then width * height pixels), or null
# when it has none.
found = []
for window in windows(d.screen().root):
    if title(window) != sys.argv[1]:
        continue
    try:
        icon = window.get_full_property(net_wm_icon, Xatom.CARDINAL, sizehint=1 << 20)
    except error.XError:
        continue
    if icon is None:
        found.append(None)
        continue
    values, sizes, at = list(icon.value), [], 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        sizes.append([width, height])
        at += 2 + width * height
    found.append(sizes)
print(json.dumps(found))
`;

/** For each top-level X window titled `windowTitle`: its icon's image sizes as [width, height], or null. */
export function windowIconSizes(windowTitle) {
  return new Promise((resolve, reject) => {
    // Debian's own python3, which has python3-xlib, whatever else comes first on PATH.
    execFile('/usr/bin/python3', ['-c', script, windowTitle], { maxBuffer: 1 << 24 }, (err, stdout, stderr) => {
      if (err) reject(new Error(`couldn't read the window's icon: ${stderr || err.message}`));
      else resolve(JSON.parse(stdout));
    });
  });
}
