import { afterEach, describe, expect, it } from 'vitest';

import { shortcutFor, type ShortcutKey, type ShortcutPage } from './shortcut';

type Target = 'body' | 'text' | 'slider' | 'button' | 'overlay';

function target(kind: Target): Element {
  const make = (html: string, parent: Element = document.body) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    const element = holder.firstElementChild as Element;
    parent.append(element);
    return element;
  };
  switch (kind) {
    case 'body':
      return document.body;
    case 'text':
      return make('<input type="text">');
    case 'slider':
      return make('<input type="range">');
    case 'button':
      return make('<button type="button">Zoom</button>');
    case 'overlay':
      return make(
        '<button role="menuitem">Void</button>',
        make('<div class="cdk-overlay-container"></div>'),
      );
  }
}

interface Row {
  keys: string;
  on?: Target;
  page?: Partial<ShortcutPage>;
  handled?: boolean;
  action: 'undo' | 'redo' | null;
  prevent: boolean;
}

/** "z", "Z", "Ctrl+z", "Meta+Shift+Z", "Alt+z": modifiers and then the key. */
function press(keys: string, on: Target, handled: boolean): ShortcutKey {
  const parts = keys.split('+');
  const key = parts.pop()!;
  return {
    key,
    ctrlKey: parts.includes('Ctrl'),
    metaKey: parts.includes('Meta'),
    shiftKey: parts.includes('Shift'),
    altKey: parts.includes('Alt'),
    defaultPrevented: handled,
    target: target(on),
  };
}

afterEach(() => document.body.replaceChildren());

describe('the undo and redo keys', () => {
  const rows: Row[] = [
    // Plain letters on the page, either case.
    { keys: 'z', action: 'undo', prevent: true },
    { keys: 'Z', action: 'undo', prevent: true },
    { keys: 'y', action: 'redo', prevent: true },
    { keys: 'Y', action: 'redo', prevent: true },
    { keys: 'x', action: null, prevent: false },
    // Shift without a command key is someone else's.
    { keys: 'Shift+Z', action: null, prevent: false },
    { keys: 'Shift+Y', action: null, prevent: false },
    // Control and Meta, with Shift for redo.
    { keys: 'Ctrl+z', action: 'undo', prevent: true },
    { keys: 'Meta+z', action: 'undo', prevent: true },
    { keys: 'Ctrl+y', action: 'redo', prevent: true },
    { keys: 'Meta+y', action: 'redo', prevent: true },
    { keys: 'Ctrl+Shift+Z', action: 'redo', prevent: true },
    { keys: 'Meta+Shift+Z', action: 'redo', prevent: true },
    { keys: 'Ctrl+Shift+Y', action: 'redo', prevent: true },
    // Alt never counts.
    { keys: 'Alt+z', action: null, prevent: false },
    { keys: 'Ctrl+Alt+z', action: null, prevent: false },
    // A text field types the letters but gives its own undo up to the page.
    { keys: 'z', on: 'text', action: null, prevent: false },
    { keys: 'y', on: 'text', action: null, prevent: false },
    { keys: 'Ctrl+z', on: 'text', action: 'undo', prevent: true },
    { keys: 'Ctrl+Shift+z', on: 'text', action: 'redo', prevent: true },
    { keys: 'Meta+y', on: 'text', action: 'redo', prevent: true },
    // A slider and a button are not text entry.
    { keys: 'z', on: 'slider', action: 'undo', prevent: true },
    { keys: 'y', on: 'button', action: 'redo', prevent: true },
    // An open menu in the overlay keeps its keys, even with Control.
    { keys: 'z', on: 'overlay', action: null, prevent: false },
    { keys: 'Ctrl+z', on: 'overlay', action: null, prevent: false },
    // A dialog open, a page not ready, a press already handled.
    { keys: 'z', page: { dialogOpen: true }, action: null, prevent: false },
    { keys: 'Ctrl+y', page: { dialogOpen: true }, action: null, prevent: false },
    { keys: 'z', page: { ready: false }, action: null, prevent: false },
    { keys: 'Ctrl+z', on: 'text', page: { ready: false }, action: null, prevent: false },
    { keys: 'z', handled: true, action: null, prevent: false },
    { keys: 'Ctrl+z', on: 'text', handled: true, action: null, prevent: false },
  ];

  it.each(rows)(
    'should answer $keys on $on (page $page, handled $handled) with $action, prevent $prevent',
    ({ keys, on = 'body', page = {}, handled = false, action, prevent }) => {
      const outcome = shortcutFor(press(keys, on, handled), {
        ready: true,
        dialogOpen: false,
        ...page,
      });
      expect(outcome).toEqual({ action, prevent });
    },
  );
});
