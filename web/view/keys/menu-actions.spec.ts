import { describe, expect, it } from 'vitest';

import { spotOf } from '../../editor/document/public-api';
import type { LevelObject } from '../../levels/rules';
import { viewDraft, type KeyContext } from './key-table';
import {
  menuClosedFocus,
  menuOpens,
  menuRecolor,
  menuRemove,
  menuReplace,
  menuTurn,
} from './menu-actions';
import { NO_SELECTION, fromMembers, type Selection } from './selection';

const HERO: LevelObject = { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'west' };
const BUSH: LevelObject = { kind: 'bush', x: 1, y: 0, z: 0, facing: 'north' };
const DRAFT = viewDraft(
  [
    { top: 0, rows: ['ccc'] },
    { top: 1, rows: ['  s'] },
  ],
  { x: 0, y: 0, columns: 3, rows: 1 },
  'water',
  [HERO, BUSH],
);

function context(selection: Selection): KeyContext {
  return {
    draft: DRAFT,
    selection,
    focus: { kind: 'elsewhere' },
    pick: null,
    clip: null,
    under: null,
    yaw: 0,
    currentFacing: 'east',
    gesture: false,
    catchingUp: false,
    drawn: true,
    mac: false,
    landingOn: () => null,
    canStand: () => false,
  };
}
const hero = fromMembers([{ kind: 'object', spot: spotOf(HERO) }]);
const bush = fromMembers([{ kind: 'object', spot: spotOf(BUSH) }]);
const beach: Selection = { kind: 'section', cell: { x: 2, y: 0 }, top: 1 };

describe('the item menu actions', () => {
  it('should turn, recolour and replace like the keys, and skip what changes nothing', () => {
    expect(menuTurn(context(hero))?.emit).toEqual({
      name: 'turn',
      event: { cell: spotOf(HERO), by: 1 },
    });
    expect(menuTurn(context(hero), -1)?.emit).toEqual({
      name: 'turn',
      event: { cell: spotOf(HERO), by: -1 },
    });
    expect(menuTurn(context(bush))).toBeNull();
    expect(menuRecolor(context(bush), 'cyan')?.emit).toEqual({
      name: 'recolor',
      event: { cell: spotOf(BUSH), color: 'cyan' },
    });
    expect(menuRecolor(context(bush), 'green')?.emit).toBeUndefined();
    expect(menuRecolor(context(bush), 'copper')).toBeNull();
    expect(menuRecolor(context(beach), 'snow')?.emit).toEqual({
      name: 'recolorBlocks',
      event: { cell: { x: 2, y: 0 }, top: 1, color: 'snow' },
    });
    expect(menuReplace(context(beach), 'marble')?.emit).toEqual({
      name: 'replaceBlocks',
      event: { cell: { x: 2, y: 0 }, top: 1, kind: 'marble' },
    });
    expect(menuReplace(context(beach), 'beach')).toBeNull();
    expect(menuReplace(context(hero), 'marble')).toBeNull();
  });

  it('should remove with the focus going to the view', () => {
    for (const selection of [
      hero,
      beach,
      fromMembers([
        { kind: 'object', spot: spotOf(HERO) },
        { kind: 'object', spot: spotOf(BUSH) },
      ]),
    ]) {
      const out = menuRemove(context(selection))!;
      expect(out.refocus, selection.kind).toEqual({ kind: 'view' });
      expect(out.selection, selection.kind).toEqual(NO_SELECTION);
    }
    expect(menuRemove(context(NO_SELECTION))).toBeNull();
  });

  it('should open for an item, never for cells or nothing, never during a gesture', () => {
    expect(menuOpens(hero, false)).toBe(true);
    expect(menuOpens(beach, false)).toBe(true);
    expect(menuOpens(hero, true)).toBe(false);
    expect(menuOpens(NO_SELECTION, false)).toBe(false);
    expect(
      menuOpens({ kind: 'cells', anchor: { x: 0, y: 0 }, corner: { x: 0, y: 0 }, z: 0 }, false),
    ).toBe(false);
  });

  it('should give the focus back when the closed menu left it on the body', () => {
    expect(menuClosedFocus(false, true, hero)).toBeNull();
    expect(menuClosedFocus(true, true, hero)).toBe('remembered');
    expect(menuClosedFocus(true, false, hero)).toEqual({ kind: 'object', spot: spotOf(HERO) });
    expect(menuClosedFocus(true, false, beach)).toEqual({
      kind: 'section',
      cell: { x: 2, y: 0 },
      top: 1,
    });
    expect(menuClosedFocus(true, false, NO_SELECTION)).toEqual({ kind: 'view' });
  });
});
