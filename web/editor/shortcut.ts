/**
 * The editor page's undo and redo keys: which key press undoes or redoes,
 * and whether its default action is taken from the focused element.
 */
import { inOverlay, isTextEntry } from './keys';

/** What a key press does on the editor page. */
export interface ShortcutOutcome {
  readonly action: 'undo' | 'redo' | null;
  /** The default action is prevented (the name field's own undo among them). */
  readonly prevent: boolean;
}

/** The parts of a key press the rule reads. */
export type ShortcutKey = Pick<
  KeyboardEvent,
  'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey' | 'defaultPrevented' | 'target'
>;

/** The page's side of the rule. */
export interface ShortcutPage {
  /** The page's status is "ready". */
  readonly ready: boolean;
  /** A dialog is open over the page. */
  readonly dialogOpen: boolean;
}

const NOTHING: ShortcutOutcome = Object.freeze({ action: null, prevent: false });

/**
 * Z undoes and Y redoes; with Control or Meta they work even in a text field,
 * where they replace the field's own undo, and Shift with them redoes.
 * Presses that something else handled, presses with Alt, presses in the
 * overlay (an open menu keeps its keys) and presses while the page isn't
 * ready or a dialog is open are left alone.
 */
export function shortcutFor(event: ShortcutKey, page: ShortcutPage): ShortcutOutcome {
  if (event.defaultPrevented || event.altKey || !page.ready || page.dialogOpen) return NOTHING;
  if (inOverlay(event.target)) return NOTHING;
  const key = event.key.toLowerCase();
  if (key !== 'z' && key !== 'y') return NOTHING;
  const command = event.ctrlKey || event.metaKey;
  if (!command && (event.shiftKey || isTextEntry(event.target))) return NOTHING;
  return { action: key === 'y' || event.shiftKey ? 'redo' : 'undo', prevent: true };
}
