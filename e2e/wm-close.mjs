// What a window's close button does, without a window manager: send the
// window the WM_DELETE_WINDOW client message, through python3-xlib.
import { execFile } from 'node:child_process';

const script = `
import sys
from Xlib import X, display, error, protocol

d = display.Display()
wm_protocols = d.intern_atom('WM_PROTOCOLS')
wm_delete = d.intern_atom('WM_DELETE_WINDOW')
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

sent = 0
for window in windows(d.screen().root):
    if title(window) != sys.argv[1]:
        continue
    message = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                           data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    sent += 1
d.sync()
sys.exit(0 if sent else 3)
`;

/** Sends WM_DELETE_WINDOW to every top-level X window titled `windowTitle`; fails when none is. */
export async function sendDeleteWindow(windowTitle) {
  await new Promise((resolve, reject) => {
    // Debian's own python3, which has python3-xlib, whatever else comes first on PATH.
    execFile('/usr/bin/python3', ['-c', script, windowTitle], (err, stdout, stderr) => {
      if (!err) return resolve();
      const why = err.code === 3 ? `no window is titled ${JSON.stringify(windowTitle)}` : stderr || err.message;
      reject(new Error(`couldn't send WM_DELETE_WINDOW: ${why}`));
    });
  });
}
