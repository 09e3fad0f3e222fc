/**
 * Which element keeps a key press: text entry keeps its own keys, interactive
 * elements keep theirs, and the overlay's menus and dialogs are left alone.
 * Also how the shortcut modifier is named on this platform.
 */

const NOT_TEXT_INPUT_TYPES = ['range', 'checkbox', 'radio', 'button', 'submit', 'reset', 'color'];
const EDITABLE = '[contenteditable]:not([contenteditable="false"])';

/** The elements that take typed text. */
export const textEntrySelector = [
  `input${NOT_TEXT_INPUT_TYPES.map((type) => `:not([type="${type}"])`).join('')}`,
  'textarea',
  'select',
  EDITABLE,
].join(', ');

/** The elements that keep their own keys. */
export const interactiveSelector = [
  'input',
  'textarea',
  'select',
  'button',
  'a[href]',
  EDITABLE,
  ...['button', 'tab', 'checkbox', 'radio', 'switch', 'menuitem', 'option', 'slider'].map(
    (role) => `[role="${role}"]`,
  ),
].join(', ');

export function isTextEntry(element: unknown): boolean {
  if (!(element instanceof HTMLElement)) return false;
  return element.isContentEditable || element.matches(textEntrySelector);
}

/** Whether the element lies in the overlay container that holds menus, tooltips and dialogs. */
export function inOverlay(element: unknown): boolean {
  return element instanceof Element && element.closest('.cdk-overlay-container') !== null;
}

/** Whether a platform text names an Apple system; false without one. */
export function isMacPlatform(platform: string | null | undefined): boolean {
  return platform != null && /Mac|iPhone|iPad/.test(platform);
}

/** The shortcut prefix and modifier key name for a platform text. */
export function modifierFor(platform: string | null | undefined): {
  label: string;
  key: 'Meta' | 'Control';
} {
  return isMacPlatform(platform) ? { label: '⌘', key: 'Meta' } : { label: 'Ctrl+', key: 'Control' };
}

const platform = typeof navigator === 'undefined' ? undefined : navigator.platform;

/** Decided once, when the page loads. */
export const isMac = isMacPlatform(platform);
/** Written before a shortcut letter in tooltips and help texts. */
export const modifierLabel = modifierFor(platform).label;
/** The shortcut modifier in keyboard-event terms. */
export const modifierKey = modifierFor(platform).key;
