import { describe, expect, it } from 'vitest';

import { spotOf } from '../../editor/document/public-api';
import type { GroupMember } from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import { viewDraft } from './key-table';
import {
  NO_SELECTION,
  actingGroup,
  canTurn,
  followArea,
  fromMembers,
  groupInfo,
  menuTarget,
  pointerSelection,
  selectByButton,
  tidyGroup,
  toggleMember,
  type Selection,
} from './selection';

// 4 × 2, a floor at top 0 and a rust tech wall of three cells at top 1.
//   row 0:  R R R .
//   row 1:  . . . .
const HERO: LevelObject = { kind: 'warrior', x: 3, y: 0, z: 0, facing: 'east' };
const GATE: LevelObject = { kind: 'gate', x: 0, y: 1, z: 0, facing: 'north', color: 'blue' };
const GREEN_GATE: LevelObject = { ...GATE, x: 1, color: 'green' };
const SWITCH: LevelObject = { kind: 'switch', x: 2, y: 1, z: 0, facing: 'north', color: 'blue' };
const DRAFT = viewDraft(
  [
    { top: 0, rows: ['cccc', 'cccc'] },
    { top: 1, rows: ['RRR ', '    '] },
  ],
  { x: 0, y: 0, columns: 4, rows: 2 },
  'void',
  [GATE, GREEN_GATE, SWITCH, HERO],
);
const hero: GroupMember = { kind: 'object', spot: spotOf(HERO) };
const gate: GroupMember = { kind: 'object', spot: spotOf(GATE) };
const wall = (x: number): GroupMember => ({ kind: 'section', cell: { x, y: 0 }, top: 1 });

describe('selection members', () => {
  it('should make none, one or a group from a member list', () => {
    expect(fromMembers([])).toEqual(NO_SELECTION);
    expect(fromMembers([hero])).toEqual({ kind: 'object', spot: spotOf(HERO) });
    expect(fromMembers([wall(2)])).toEqual({ kind: 'section', cell: { x: 2, y: 0 }, top: 1 });
    expect(fromMembers([hero, gate])).toEqual({ kind: 'group', members: [hero, gate] });
  });

  it('should select by a button, keeping a group that holds it', () => {
    const group = fromMembers([hero, wall(0)]);
    expect(selectByButton(DRAFT, group, wall(2))).toBe(group);
    expect(selectByButton(DRAFT, group, gate)).toEqual(fromMembers([gate]));
    const one = fromMembers([wall(1)]);
    expect(selectByButton(DRAFT, one, wall(0))).toBe(one);
    expect(selectByButton(DRAFT, NO_SELECTION, hero)).toEqual(fromMembers([hero]));
  });

  it('should toggle a member, telling sections apart by section, not by cell', () => {
    const cases: [string, Selection, GroupMember, Selection, string][] = [
      [
        'add to nothing',
        NO_SELECTION,
        hero,
        fromMembers([hero]),
        'Warrior, facing east, column 4, row 1, height 0',
      ],
      ['add a second', fromMembers([hero]), gate, fromMembers([hero, gate]), '2 items selected'],
      [
        'remove one of two',
        fromMembers([hero, gate]),
        hero,
        fromMembers([gate]),
        'Blue gate, column 1, row 2, height 0',
      ],
      [
        'remove a section by another of its cells',
        fromMembers([wall(0), hero]),
        wall(2),
        fromMembers([hero]),
        'Warrior, facing east, column 4, row 1, height 0',
      ],
      ['remove the last', fromMembers([wall(1)]), wall(0), NO_SELECTION, 'Nothing selected'],
      [
        'cells count as none',
        { kind: 'cells', anchor: { x: 0, y: 0 }, corner: { x: 1, y: 1 }, z: 0 },
        hero,
        fromMembers([hero]),
        'Warrior, facing east, column 4, row 1, height 0',
      ],
    ];
    for (const [name, before, member, after, text] of cases) {
      const out = toggleMember(DRAFT, before, member);
      expect(out.selection, name).toEqual(after);
      expect(out.text, name).toBe(text);
    }
  });
});

describe('groupInfo', () => {
  it('should say whether a group turns and which colours its members share', () => {
    const green: GroupMember = { kind: 'object', spot: spotOf(GREEN_GATE) };
    const sw: GroupMember = { kind: 'object', spot: spotOf(SWITCH) };
    const cases: [
      string,
      GroupMember[],
      { turnable: boolean; colors: string | null; color: string | null },
    ][] = [
      ['heroes only turn', [hero, hero], { turnable: true, colors: null, color: null }],
      ['a section never turns', [hero, wall(0)], { turnable: false, colors: null, color: null }],
      [
        'gates of two colours share the list',
        [gate, green],
        { turnable: false, colors: 'gate', color: null },
      ],
      [
        'a gate and a switch share list and colour',
        [gate, sw],
        { turnable: false, colors: 'gate', color: 'blue' },
      ],
      [
        'a tech wall alone has the tech colours',
        [wall(0), wall(1)],
        { turnable: false, colors: 'tech', color: 'rust' },
      ],
    ];
    for (const [name, members, info] of cases)
      expect(groupInfo(DRAFT, members), name).toEqual(info);
  });

  it('should act, tidy and turn only with members that still resolve', () => {
    const gone: GroupMember = { kind: 'object', spot: { x: 3, y: 1, z: 0, layer: 'standing' } };
    const group = fromMembers([hero, gate, gone]);
    expect(actingGroup(DRAFT, group, false)).toBeNull();
    expect(actingGroup(DRAFT, fromMembers([hero, gate]), true)).toBeNull();
    expect(tidyGroup(DRAFT, group, true)).toBe(group);
    expect(tidyGroup(DRAFT, group, false)).toEqual(fromMembers([hero, gate]));
    expect(tidyGroup(DRAFT, fromMembers([hero, gone]), false)).toEqual(fromMembers([hero]));
    expect(canTurn(DRAFT, NO_SELECTION, 'current')).toBe(true);
    expect(canTurn(DRAFT, fromMembers([gate]), null)).toBe(false);
  });

  it('should hand the pointer the object itself and cells as a rectangle', () => {
    expect(pointerSelection(DRAFT, NO_SELECTION)).toBeNull();
    expect(pointerSelection(DRAFT, fromMembers([hero]))).toEqual({ kind: 'object', object: HERO });
    expect(
      pointerSelection(DRAFT, { kind: 'object', spot: { x: 0, y: 0, z: 5, layer: 'standing' } }),
    ).toBeNull();
    expect(
      pointerSelection(DRAFT, {
        kind: 'cells',
        anchor: { x: 3, y: 1 },
        corner: { x: 1, y: 0 },
        z: 1,
      }),
    ).toEqual({ kind: 'cells', rect: { x: 1, y: 0, columns: 3, rows: 2 }, z: 1 });
  });

  it('should give the item menu its target', () => {
    expect(menuTarget(DRAFT, fromMembers([wall(1)]))).toEqual({
      kind: 'section',
      label: 'Rust tech wall, column 1, row 1, top 1',
      block: 'tech',
      color: 'rust',
    });
    expect(menuTarget(DRAFT, fromMembers([gate, hero]))).toMatchObject({
      kind: 'group',
      label: '2 items',
      turnable: false,
      colors: null,
    });
    expect(menuTarget(DRAFT, NO_SELECTION)).toBeNull();
  });
});

describe('followArea', () => {
  const area = (x: number, y: number, columns: number, rows: number) => ({ x, y, columns, rows });
  it('should move every cell by the old origin minus the new, dropping what fell outside', () => {
    const cells = (ax: number, ay: number, cx: number, cy: number): Selection => ({
      kind: 'cells',
      anchor: { x: ax, y: ay },
      corner: { x: cx, y: cy },
      z: 2,
    });
    const cases: [string, Selection, ReturnType<typeof area>, Selection][] = [
      [
        'grown two to the west keeps the hero',
        fromMembers([hero]),
        area(-2, 0, 6, 2),
        fromMembers([{ kind: 'object', spot: { ...spotOf(HERO), x: 5 } }]),
      ],
      ['shrunk from the west drops it', fromMembers([gate]), area(1, 0, 3, 2), NO_SELECTION],
      [
        'a group keeps the members inside',
        fromMembers([hero, gate, wall(1)]),
        area(1, 0, 3, 2),
        fromMembers([{ kind: 'object', spot: { ...spotOf(HERO), x: 2 } }, wall(0)]),
      ],
      [
        'cells stay clamped while they overlap',
        cells(0, 0, 2, 1),
        area(2, 0, 2, 2),
        cells(0, 0, 0, 1),
      ],
      [
        'cells leave when they no longer overlap',
        cells(0, 0, 1, 1),
        area(2, 0, 2, 2),
        NO_SELECTION,
      ],
      [
        'grown to the north moves rows',
        fromMembers([wall(1)]),
        area(0, -1, 4, 3),
        fromMembers([{ kind: 'section', cell: { x: 1, y: 1 }, top: 1 }]),
      ],
    ];
    for (const [name, before, after, expected] of cases)
      expect(followArea(before, DRAFT.area, after), name).toEqual(expected);
  });

  it('should carry no −0 after a move', () => {
    const s = followArea(fromMembers([gate]), area(0, 0, 4, 2), area(0, 0, 4, 2));
    expect(s.kind === 'object' && Object.is(s.spot.x, -0)).toBe(false);
  });
});
