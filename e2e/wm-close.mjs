// What a window's close button does, without a window manager: send the
// window the WM_DELETE_WINDOW client message, through python3-xlib.
import { runXlib } from './x-windows.mjs';

const script = `
wm_protocols = d.intern_atom('WM_PROTOCOLS')
wm_delete = d.intern_atom('WM_DELETE_WINDOW')
# The windows by their title, or the one by its X id.
by, wanted = sys.argv[1], sys.argv[2]
sent = 0
for window in windows(d.screen().root):
    if (str(window.id) if by == 'id' else title(window)) != wanted:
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
  await send(['title', windowTitle], `no window is titled ${JSON.stringify(windowTitle)}`);
}

/** Sends WM_DELETE_WINDOW to the X window with id `windowId` (a number), whatever its title is by then. */
export async function sendDeleteWindowTo(windowId) {
  await send(['id', String(windowId)], `no window has the id ${windowId}`);
}

async function send(args, missing) {
  try {
    await runXlib(script, args);
  } catch (err) {
    const why = err.code === 3 ? missing : err.stderr || err.message;
    throw new Error(`couldn't send WM_DELETE_WINDOW: ${why}`);
  }
}
