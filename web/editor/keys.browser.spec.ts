import { afterEach, describe, expect, it } from 'vitest';

import {
  inOverlay,
  interactiveSelector,
  isMac,
  isMacPlatform,
  isTextEntry,
  modifierFor,
  modifierKey,
  modifierLabel,
} from './keys';

afterEach(() => document.body.replaceChildren());

function element(html: string): Element {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  document.body.append(holder);
  return holder.firstElementChild!;
}

describe('isTextEntry and interactiveSelector', () => {
  it.each<[string, boolean, boolean]>([
    ['<input type="range">', false, true],
    ['<input type="checkbox">', false, true],
    ['<input type="color">', false, true],
    ['<input type="radio">', false, true],
    ['<input type="submit">', false, true],
    ['<input>', true, true],
    ['<input type="text">', true, true],
    ['<input type="search">', true, true],
    ['<textarea></textarea>', true, true],
    ['<select></select>', true, true],
    ['<div contenteditable="true"></div>', true, true],
    ['<div contenteditable=""></div>', true, true],
    ['<div contenteditable="plaintext-only"></div>', true, true],
    ['<div contenteditable="false"></div>', false, false],
    ['<button>Go</button>', false, true],
    ['<a href="#x">x</a>', false, true],
    ['<a>x</a>', false, false],
    ['<div role="slider"></div>', false, true],
    ['<div role="menuitem"></div>', false, true],
    ['<div></div>', false, false],
  ])('should judge %s: text entry %s, interactive %s', (html, text, interactive) => {
    const el = element(html);
    expect(isTextEntry(el)).toBe(text);
    expect(el.matches(interactiveSelector)).toBe(interactive);
  });

  it('should take text inside an editable element and refuse what is not an HTML element', () => {
    const inner = element('<div contenteditable="true"><span>x</span></div>').firstElementChild;
    expect(isTextEntry(inner)).toBe(true);
    expect(isTextEntry(null)).toBe(false);
    expect(isTextEntry(undefined)).toBe(false);
    expect(isTextEntry(document)).toBe(false);
    expect(isTextEntry(document.createElementNS('http://www.w3.org/2000/svg', 'svg'))).toBe(false);
  });
});

describe('inOverlay', () => {
  it('should find a button of an open menu in the overlay, and nothing outside it', () => {
    const overlay = element(
      '<div class="cdk-overlay-container"><div role="menu"><button role="menuitem">Turn</button></div></div>',
    );
    const button = overlay.querySelector('button')!;
    expect(inOverlay(button)).toBe(true);
    expect(button.matches(interactiveSelector)).toBe(true);
    expect(inOverlay(element('<button>Out</button>'))).toBe(false);
    expect(inOverlay(null)).toBe(false);
  });
});

describe('the shortcut modifier', () => {
  it.each<[string | undefined, boolean, string, string]>([
    ['MacIntel', true, '⌘', 'Meta'],
    ['iPhone', true, '⌘', 'Meta'],
    ['iPad', true, '⌘', 'Meta'],
    ['Linux x86_64', false, 'Ctrl+', 'Control'],
    ['Win32', false, 'Ctrl+', 'Control'],
    [undefined, false, 'Ctrl+', 'Control'],
    ['', false, 'Ctrl+', 'Control'],
  ])('should name it for platform %j', (platform, mac, label, key) => {
    expect(isMacPlatform(platform)).toBe(mac);
    expect(modifierFor(platform)).toEqual({ label, key });
  });

  it('should decide it once from this browser', () => {
    expect(isMac).toBe(isMacPlatform(navigator.platform));
    expect([modifierLabel, modifierKey]).toEqual(isMac ? ['⌘', 'Meta'] : ['Ctrl+', 'Control']);
  });
});
