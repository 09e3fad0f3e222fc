// The icon a window gives the desktop: the images of its _NET_WM_ICON
// property, read through python3-xlib.
import { runXlib } from './x-windows.mjs';

// Each window titled so: the width and height of each image of its icon, in
// the property's order (width, height, then width * height pixels), or null
// when it has none.
const script = `
net_wm_icon = d.intern_atom('_NET_WM_ICON')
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
export async function windowIconSizes(windowTitle) {
  try {
    return JSON.parse(await runXlib(script, [windowTitle], { maxBuffer: 1 << 24 }));
  } catch (err) {
    throw new Error(`couldn't read the window's icon: ${err.stderr || err.message}`);
  }
}
