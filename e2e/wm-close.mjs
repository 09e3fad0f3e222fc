// What a window manager does when the user clicks a window's close button:
// a WM_DELETE_WINDOW client message to the window. No window manager runs
// under Xvfb, so tests send it themselves, through a tiny X client
// (python3-xlib) on the display the app runs on.
import { execFile } from 'node:child_process';

const client = String.raw`
import sys
from Xlib import X, display, error
from Xlib.protocol import event

title = sys.argv[1]
d = display.Display()
root = d.screen().root
protocols = d.intern_atom('WM_PROTOCOLS')
delete = d.intern_atom('WM_DELETE_WINDOW')
net_name = d.intern_atom('_NET_WM_NAME')
utf8 = d.intern_atom('UTF8_STRING')

def name_of(w):
    p = w.get_full_property(net_name, utf8)
    if p is not None:
        v = p.value
        return v.decode('utf-8', 'replace') if isinstance(v, (bytes, bytearray)) else str(v)
    v = w.get_wm_name()
    return v.decode('latin-1') if isinstance(v, (bytes, bytearray)) else v

# Top-level windows, and one level below them, where a window manager's
# frame would hold the client window.
windows = []
for top in root.query_tree().children[:4096]:
    windows.append(top)
    try:
        windows.extend(top.query_tree().children[:64])
    except error.XError:
        pass

sent = 0
for w in windows:
    try:
        if name_of(w) != title or delete not in (w.get_wm_protocols() or []):
            continue
        w.send_event(event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        sent += 1
    except error.XError:
        pass
d.sync()
print(sent)
`;

/**
 * Sends WM_DELETE_WINDOW to every window titled `windowTitle` on $DISPLAY.
 * Resolves with how many windows got it; rejects when none did.
 */
export async function sendDeleteWindow(windowTitle) {
  const output = await new Promise((resolve, reject) => {
    execFile('/usr/bin/python3', ['-c', client, windowTitle], { timeout: 10000 }, (err, stdout, stderr) => {
      if (err) reject(new Error(`couldn't send WM_DELETE_WINDOW: ${stderr || err.message}`));
      else resolve(stdout);
    });
  });
  const sent = Number(output.trim());
  if (!(sent > 0)) throw new Error(`no window titled ${JSON.stringify(windowTitle)} takes WM_DELETE_WINDOW`);
  return sent;
}
