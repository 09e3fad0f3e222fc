// What a GTK dialog shows, read from its accessibility tree (AT-SPI, which
// GTK joins on the session bus of its own accord): whether it is laid out,
// and its text fields with their texts. Typing into a dialog waits on these
// rather than on pauses: keys sent before GTK can take them are lost.
import { execFile } from 'node:child_process';

import { waitFor } from './webdriver.mjs';

const script = `
import json, sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib

def visit(node, shown):
    try:
        states = node.get_state_set()
        if not states.contains(Atspi.StateType.SHOWING):
            return
        role = node.get_role()
        if role == Atspi.Role.PUSH_BUTTON:
            shown['buttons'].append(node.get_name())
        elif role == Atspi.Role.LABEL:
            shown['labels'].append(node.get_name())
        elif role == Atspi.Role.TOGGLE_BUTTON:
            shown['toggles'].append({'name': node.get_name(), 'checked': states.contains(Atspi.StateType.CHECKED)})
        elif role == Atspi.Role.TEXT and states.contains(Atspi.StateType.EDITABLE):
            text = Atspi.Text.get_text(node, 0, -1)
            shown['fields'].append({'text': text, 'focused': states.contains(Atspi.StateType.FOCUSED)})
        if role in (Atspi.Role.TABLE, Atspi.Role.TREE_TABLE):
            return  # a file list: nothing of it is read, and GTK asserts on its cells' states
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                visit(child, shown)
    except GLib.Error:
        pass  # a node that went away while it was read

def windows(app):
    try:
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None:
                yield window, window.get_name()
    except GLib.Error:
        pass  # an app of the session that has gone, still listed by the registry

def window_titled(title):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for window, name in windows(app):
            if name == title:
                return window
    return None

window = window_titled(sys.argv[1])
shown = {'found': window is not None, 'buttons': [], 'labels': [], 'toggles': [], 'fields': []}
if window is not None:
    visit(window, shown)
print(json.dumps(shown))
`;

/**
 * The showing push buttons' names, labels' texts, toggle buttons (a file chooser's path bar:
 * the checked one is the folder it shows) and editable text fields of the
 * top-level window titled `title`.
 */
export function dialogShows(title) {
  return new Promise((resolve, reject) => {
    // Debian's own python3, which has its GObject bindings, whatever else comes first on PATH.
    execFile('/usr/bin/python3', ['-c', script, title], (err, stdout, stderr) => {
      if (err) reject(new Error(`couldn't read the accessibility tree: ${stderr || err.message}`));
      else resolve(JSON.parse(stdout));
    });
  });
}

/** Waits until what the dialog titled `title` shows passes `test`; fails naming `what` and the last look. */
export async function dialogUntil(title, test, what, { timeout = 30000 } = {}) {
  let last = null;
  try {
    return await waitFor(async () => {
      last = await dialogShows(title).catch((e) => e);
      return !(last instanceof Error) && test(last) ? last : null;
    }, { timeout, interval: 150 });
  } catch {
    throw new Error(`the dialog "${title}" never showed ${what}: ${last instanceof Error ? last.message : JSON.stringify(last)}`);
  }
}

/** The focused text field's text, or null. */
export const focusedText = (shown) => shown.fields.find((f) => f.focused)?.text ?? null;
