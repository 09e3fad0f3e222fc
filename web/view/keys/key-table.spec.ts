import { describe, expect, it } from 'vitest';

import {
  BlockIndex,
  canStandAt,
  objectInSpot,
  sortObjects,
  spotOf,
  type Cell,
  type Draft,
  type Spot,
} from '../../editor/document/public-api';
import {
  clearSlabRect,
  fillRect,
  moveGroupBy,
  moveObjectTo,
  moveSectionBy,
  pasteClip,
  raiseRect,
  recolorGroupTo,
  recolorObjectTo,
  recolorSectionTo,
  removeGroupAll,
  removeObjectAt,
  removeSectionAt,
  turnGroupBy,
  turnObjectBy,
  type Clip,
  type GroupMember,
} from '../../editor/edits/public-api';
import { layerOf, type Layer, type LevelObject, type ObjectKind } from '../../levels/rules';
import {
  SWALLOWED,
  editKey,
  escapeKey,
  holdsRipple,
  viewDraft,
  type EscapeContext,
  type KeyContext,
  type KeyFocus,
  type KeyOutcome,
  type KeyPress,
} from './key-table';
import type { ViewOutput } from './outputs';
import { NO_SELECTION, type Selection } from './selection';
import { speechText } from './speech';

// A 5 × 3 cobblestone floor at top 0 with a copper tech wall (two cells)
// and a sand beach (two cells) at top 1.
//   row 0:  T T . . .
//   row 1:  . . . . .
//   row 2:  . . . s s
const obj = (kind: ObjectKind, x: number, y: number, z = 0, extra: Partial<LevelObject> = {}) =>
  ({ kind, x, y, z, facing: 'south', ...extra }) as LevelObject;

const HERO = obj('warrior', 2, 0);
const PULLER = obj('pull', 2, 2);
const BOULDER = obj('boulder', 4, 0, 0, { color: 'grey' });
const BROWN = obj('boulder', 0, 2);

// A beach needs water around the level, so the level is a water level.
function level(objects: readonly LevelObject[], empty: 'void' | 'water' = 'water'): Draft {
  return viewDraft(
    [
      { top: 0, rows: ['ccccc', 'ccccc', 'ccccc'] },
      { top: 1, rows: ['TT   ', '     ', '   ss'] },
    ],
    { x: 0, y: 0, columns: 5, rows: 3 },
    empty,
    sortObjects(objects),
  );
}

const LEVEL = level([HERO, PULLER, BOULDER, BROWN]);

// Stand-ins for the pointer's standing rules: the highest exposed top of a
// cell inside the area, where the object's kind may stand.
function landingOn(draft: Draft) {
  return (cell: Cell, object: LevelObject): number | null => {
    const tops = new BlockIndex(draft.slabs).exposedTops(cell.x, cell.y);
    const ok = tops.filter((z) =>
      canStandAt(draft, object.kind, { ...cell, z, layer: layerOf(object.kind) }),
    );
    return ok.length > 0 ? ok[ok.length - 1] : null;
  };
}
function canStand(draft: Draft) {
  return (spot: Spot, object: LevelObject) => {
    const there = objectInSpot(draft, spot);
    return canStandAt(draft, object.kind, spot) && (there === null || there === object);
  };
}

function context(over: Partial<KeyContext> = {}): KeyContext {
  const draft = over.draft ?? LEVEL;
  return {
    draft,
    selection: NO_SELECTION,
    focus: { kind: 'view' },
    pick: null,
    clip: null,
    under: null,
    yaw: 0,
    currentFacing: 'east',
    gesture: false,
    catchingUp: false,
    drawn: true,
    mac: false,
    landingOn: landingOn(draft),
    canStand: canStand(draft),
    ...over,
  };
}

function press(key: string, mods: string = '', over: Partial<KeyPress> = {}): KeyPress {
  return {
    key,
    shift: mods.includes('shift'),
    ctrl: mods.includes('ctrl'),
    meta: mods.includes('meta'),
    alt: mods.includes('alt'),
    repeat: false,
    defaultPrevented: false,
    ...over,
  };
}

const objectSel = (o: LevelObject): Selection => ({ kind: 'object', spot: spotOf(o) });
const sectionSel = (x: number, y: number, top: number): Selection => ({
  kind: 'section',
  cell: { x, y },
  top,
});
const cellsSel = (ax: number, ay: number, cx: number, cy: number, z: number): Selection => ({
  kind: 'cells',
  anchor: { x: ax, y: ay },
  corner: { x: cx, y: cy },
  z,
});
const members = (...objects: LevelObject[]): GroupMember[] =>
  objects.map((o) => ({ kind: 'object', spot: spotOf(o) }));
const groupSel = (...objects: LevelObject[]): Selection => ({
  kind: 'group',
  members: members(...objects),
});
const spot = (x: number, y: number, z: number, layer: Layer = 'standing'): Spot => ({
  x,
  y,
  z,
  layer,
});
const button = (o: LevelObject): KeyFocus => ({ kind: 'object-button', spot: spotOf(o) });

/** The editor's answer to an output: the edit operation it names, on the level. */
function applyOutput(draft: Draft, output: ViewOutput): Draft {
  switch (output.name) {
    case 'move':
      return moveObjectTo(draft, output.event.from, output.event.to);
    case 'moveBlocks':
      return moveSectionBy(draft, output.event.cell, output.event.top, output.event.by);
    case 'raise':
      return raiseRect(draft, output.event.rect, output.event.z, output.event.by);
    case 'turn':
      return turnObjectBy(draft, output.event.cell, output.event.by);
    case 'recolor':
      return recolorObjectTo(draft, output.event.cell, output.event.color);
    case 'recolorBlocks':
      return recolorSectionTo(draft, output.event.cell, output.event.top, output.event.color);
    case 'remove':
      return removeObjectAt(draft, output.event);
    case 'removeBlocks':
      return removeSectionAt(draft, output.event.cell, output.event.top);
    case 'removeSlab':
      return clearSlabRect(draft, output.event.rect, output.event.z);
    case 'fillAt':
      return fillRect(draft, output.event.rect, output.event.tile, output.event.top);
    case 'pasteCells':
      return pasteClip(draft, output.event.clip, output.event.at);
    case 'groupEdit': {
      const { members, edit } = output.event;
      switch (edit.kind) {
        case 'move':
          return moveGroupBy(draft, members, edit.by);
        case 'turn':
          return turnGroupBy(draft, members, edit.by);
        case 'recolor':
          return recolorGroupTo(draft, members, edit.color);
        case 'remove':
          return removeGroupAll(draft, members);
        default:
          throw new Error(`no edit for ${edit.kind}`);
      }
    }
    default:
      throw new Error(`no edit for ${output.name}`);
  }
}

/** The text a handled key says, at once or after the edit lands (read on `after`). */
function spoken(outcome: KeyOutcome | null, after: Draft = LEVEL): string | undefined {
  if (outcome === null) return undefined;
  if (outcome.say !== undefined) return outcome.say;
  return outcome.sayAfterEdit ? (speechText(after, outcome.sayAfterEdit) ?? undefined) : undefined;
}

describe('editKey', () => {
  it('should answer each key with its output and text', () => {
    const cases: [string, KeyPress, Partial<KeyContext>, ViewOutput, string | undefined][] = [
      [
        'Left steps a hero onto the wall top',
        press('ArrowLeft'),
        { selection: objectSel(HERO) },
        { name: 'move', event: { from: spotOf(HERO), to: spot(1, 0, 1) } },
        'Warrior, facing south, column 2, row 1, height 1',
      ],
      [
        'after a quarter orbit Up steps west',
        press('ArrowUp'),
        { selection: objectSel(HERO), yaw: 90 },
        { name: 'move', event: { from: spotOf(HERO), to: spot(1, 0, 1) } },
        undefined,
      ],
      [
        'a section steps unless its stack collides',
        press('ArrowDown'),
        { selection: sectionSel(1, 0, 1) },
        { name: 'moveBlocks', event: { cell: { x: 1, y: 0 }, top: 1, by: { x: 0, y: 1 } } },
        undefined,
      ],
      [
        'a group steps as one',
        press('ArrowDown'),
        { selection: groupSel(HERO, BOULDER) },
        {
          name: 'groupEdit',
          event: {
            members: members(HERO, BOULDER),
            edit: { kind: 'move', by: { x: 0, y: 1 } },
          },
        },
        '2 items moved',
      ],
      [
        'Shift+Page Up raises the cells',
        press('PageUp', 'shift'),
        { selection: cellsSel(2, 1, 3, 1, 0) },
        { name: 'raise', event: { rect: { x: 2, y: 1, columns: 2, rows: 1 }, z: 0, by: 1 } },
        '2 cells raised to height 1',
      ],
      [
        "Shift+Page Up raises an object's own cell",
        press('PageUp', 'shift'),
        { selection: objectSel(PULLER) },
        { name: 'raise', event: { rect: { x: 2, y: 2, columns: 1, rows: 1 }, z: 0, by: 1 } },
        '1 cells raised to height 1',
      ],
      [
        'R turns a hero clockwise',
        press('r'),
        { selection: objectSel(HERO) },
        { name: 'turn', event: { cell: spotOf(HERO), by: 1 } },
        undefined,
      ],
      [
        'Shift+R turns it back',
        press('R', 'shift'),
        { selection: objectSel(HERO) },
        { name: 'turn', event: { cell: spotOf(HERO), by: -1 } },
        undefined,
      ],
      [
        'R turns a group of heroes',
        press('r'),
        { selection: groupSel(HERO, PULLER) },
        {
          name: 'groupEdit',
          event: { members: members(HERO, PULLER), edit: { kind: 'turn', by: 1 } },
        },
        '2 items turned',
      ],
      [
        "C gives a boulder its list's next colour",
        press('c'),
        { selection: objectSel(BOULDER) },
        { name: 'recolor', event: { cell: spotOf(BOULDER), color: 'orange' } },
        undefined,
      ],
      [
        'C on a group of mixed colours takes the first colour',
        press('c'),
        { selection: groupSel(BOULDER, BROWN) },
        {
          name: 'groupEdit',
          event: { members: members(BOULDER, BROWN), edit: { kind: 'recolor', color: 'brown' } },
        },
        '2 items now Brown',
      ],
      [
        'Shift+C on a tech section goes back through the tech colours',
        press('C', 'shift'),
        { selection: sectionSel(0, 0, 1) },
        { name: 'recolorBlocks', event: { cell: { x: 0, y: 0 }, top: 1, color: 'cyan' } },
        undefined,
      ],
      [
        'Delete on a group removes it',
        press('Delete'),
        { selection: groupSel(HERO, BOULDER) },
        { name: 'groupEdit', event: { members: members(HERO, BOULDER), edit: { kind: 'remove' } } },
        '2 items removed',
      ],
      [
        'Backspace on an object removes it',
        press('Backspace'),
        { selection: objectSel(BOULDER) },
        { name: 'remove', event: spotOf(BOULDER) },
        'Grey rock removed',
      ],
      [
        'Delete on a section removes it',
        press('Delete'),
        { selection: sectionSel(4, 2, 1) },
        { name: 'removeBlocks', event: { cell: { x: 4, y: 2 }, top: 1 } },
        'Sand beach, column 4, row 3, top 1 removed',
      ],
      [
        'Delete on cells removes their slab where it has blocks',
        press('Delete'),
        { selection: cellsSel(0, 0, 2, 2, 1) },
        { name: 'removeSlab', event: { rect: { x: 0, y: 0, columns: 3, rows: 3 }, z: 1 } },
        'Blocks at height 1 removed from 2 cells',
      ],
      [
        'Q over a boulder picks its kind and colour',
        press('q'),
        { under: { kind: 'object', object: BOULDER } },
        { name: 'eyedrop', event: { pick: 'boulder', color: 'grey' } },
        'Grey rock picked',
      ],
      [
        'Q over a tinted wall picks the tile and its tint',
        press('q'),
        { under: { kind: 'block', cell: { x: 0, y: 0 }, top: 1 } },
        { name: 'eyedrop', event: { pick: 'tech', color: 'copper' } },
        'Copper tech wall picked',
      ],
      [
        'Q over the ground inside the area picks empty',
        press('q'),
        { under: { kind: 'ground', cell: { x: 1, y: 1 } } },
        { name: 'eyedrop', event: { pick: 'empty' } },
        'Empty picked',
      ],
    ];
    for (const [name, key, over, output, text] of cases) {
      const c = context(over);
      const outcome = editKey(key, c);
      expect(outcome, name).not.toBeNull();
      expect(outcome!.emit, name).toEqual(output);
      // The editor takes every edit the view sends, and the text reads the level it answers.
      const eyedrop = output.name === 'eyedrop';
      const after = eyedrop ? c.draft : applyOutput(c.draft, outcome!.emit!);
      if (!eyedrop) expect(after, `${name}: the editor changes the level`).not.toBe(c.draft);
      if (text !== undefined) expect(spoken(outcome, after), name).toBe(text);
    }
  });

  it('should leave keys it does not handle to the page, default kept', () => {
    const clip: Clip = { columns: 1, rows: 1, slabs: [], objects: [] };
    const cases: [string, KeyPress, Partial<KeyContext>][] = [
      ['Ctrl+V without a clip', press('v', 'ctrl'), { selection: cellsSel(0, 0, 1, 1, 0) }],
      ['Ctrl+C without cells', press('c', 'ctrl'), { selection: objectSel(BOULDER) }],
      ['Ctrl+C over nothing to copy', press('c', 'ctrl'), { selection: cellsSel(0, 0, 1, 1, 9) }],
      ['Meta+V off a Mac', press('v', 'meta'), { selection: cellsSel(0, 0, 1, 1, 0), clip }],
      [
        'Ctrl+V on a Mac',
        press('v', 'ctrl'),
        { selection: cellsSel(0, 0, 1, 1, 0), clip, mac: true },
      ],
      ['Z, the page’s undo', press('z'), { selection: objectSel(HERO) }],
      ['Ctrl+Z', press('z', 'ctrl'), { selection: objectSel(HERO) }],
      ['Y, the page’s redo', press('y'), { selection: objectSel(HERO) }],
      ['an arrow with nothing selected', press('ArrowUp'), {}],
      ['an arrow on cells without Shift', press('ArrowUp'), { selection: cellsSel(0, 0, 1, 1, 0) }],
      ['Ctrl with an arrow', press('ArrowUp', 'ctrl'), { selection: objectSel(HERO) }],
      [
        'Shift with an arrow on a group, from a member’s button',
        press('ArrowUp', 'shift'),
        { selection: groupSel(HERO, BOULDER), focus: button(HERO) },
      ],
      [
        'Shift with an arrow on a button',
        press('ArrowUp', 'shift'),
        { selection: objectSel(HERO), focus: button(HERO) },
      ],
      [
        'an arrow elsewhere on the page',
        press('ArrowUp'),
        { selection: objectSel(HERO), focus: { kind: 'elsewhere' } },
      ],
      ['Shift+Page Up on a section', press('PageUp', 'shift'), { selection: sectionSel(0, 0, 1) }],
      ['R on a boulder', press('r'), { selection: objectSel(BOULDER) }],
      ['R on a group holding a boulder', press('r'), { selection: groupSel(HERO, BOULDER) }],
      ['C on a hero', press('c'), { selection: objectSel(HERO) }],
      ['C on a floor section', press('c'), { selection: sectionSel(0, 1, 0) }],
      ['C on a group of heroes and boulders', press('c'), { selection: groupSel(HERO, BOULDER) }],
      ['Q over nothing', press('q'), {}],
      [
        'Q over the ground outside',
        press('q'),
        { under: { kind: 'ground', cell: { x: 5, y: 0 } } },
      ],
      [
        'Q repeated',
        press('q', '', { repeat: true }),
        { under: { kind: 'object', object: BOULDER } },
      ],
      [
        'Q over a lily pad on a void level',
        press('q'),
        { draft: level([], 'void'), under: { kind: 'object', object: obj('lily-pad', 0, 0) } },
      ],
      ['D without a drawn view', press('d'), { selection: objectSel(HERO), drawn: false }],
      ['D repeated', press('d', '', { repeat: true }), { selection: objectSel(HERO) }],
      [
        'Delete on cells without blocks at the height',
        press('Delete'),
        { selection: cellsSel(2, 0, 3, 1, 1) },
      ],
      ['Delete with Ctrl', press('Delete', 'ctrl'), { selection: objectSel(HERO) }],
      [
        'a key already taken',
        press('Delete', '', { defaultPrevented: true }),
        { selection: objectSel(HERO) },
      ],
      ['a key with Alt', press('Delete', 'alt'), { selection: objectSel(HERO) }],
      [
        'a key in a text entry',
        press('Delete'),
        { selection: objectSel(HERO), focus: { kind: 'text' } },
      ],
      [
        'a key in an overlay',
        press('Delete'),
        { selection: objectSel(HERO), focus: { kind: 'overlay' } },
      ],
      [
        'a key during a pointer gesture',
        press('Delete'),
        { selection: objectSel(HERO), gesture: true },
      ],
    ];
    for (const [name, key, over] of cases) expect(editKey(key, context(over)), name).toBeNull();
  });

  it('should swallow keys it handles that change nothing, saying nothing', () => {
    const cases: [string, KeyPress, Partial<KeyContext>][] = [
      ['an arrow where the object cannot stand', press('ArrowUp'), { selection: objectSel(HERO) }],
      [
        'Shift with an arrow on a group',
        press('ArrowUp', 'shift'),
        { selection: groupSel(HERO, BOULDER) },
      ],
      ['Shift with an arrow on nothing', press('ArrowUp', 'shift'), {}],
      [
        'Shift with an arrow past the area',
        press('ArrowRight', 'shift'),
        { selection: cellsSel(3, 0, 4, 0, 0) },
      ],
      [
        'Shift+Page Down below height 0',
        press('PageDown', 'shift'),
        { selection: objectSel(HERO) },
      ],
      [
        'Ctrl+V with a clip that changes nothing',
        press('v', 'ctrl'),
        {
          selection: cellsSel(2, 1, 2, 1, 1),
          clip: { columns: 1, rows: 1, slabs: [], objects: [] },
        },
      ],
    ];
    for (const [name, key, over] of cases) {
      const c = context(over);
      const outcome = editKey(key, c);
      expect(outcome, name).toEqual(SWALLOWED);
    }
  });

  it('should extend a cells selection, or start one from an object or section', () => {
    const cases: [string, KeyPress, Selection, Partial<KeyContext>, Selection, string][] = [
      [
        'the corner moves east',
        press('ArrowRight', 'shift'),
        cellsSel(0, 0, 0, 0, 0),
        {},
        cellsSel(0, 0, 1, 0, 0),
        '2 × 1 cells selected from column 1, row 1, height 0',
      ],
      [
        'a hero anchors at its cell and height',
        press('ArrowDown', 'shift'),
        objectSel(HERO),
        {},
        cellsSel(2, 0, 2, 1, 0),
        '1 × 2 cells selected from column 3, row 1, height 0',
      ],
      [
        'a section anchors at its selected cell and top, west after a half turn',
        press('ArrowRight', 'shift'),
        sectionSel(1, 0, 1),
        { yaw: 180 },
        cellsSel(1, 0, 0, 0, 1),
        '2 × 1 cells selected from column 1, row 1, height 1',
      ],
    ];
    for (const [name, key, selection, over, next, text] of cases) {
      const outcome = editKey(key, context({ selection, ...over }));
      expect(outcome?.selection, name).toEqual(next);
      expect(outcome?.say, name).toBe(text);
      expect(outcome?.emit, name).toBeUndefined();
    }
  });

  it('should copy, cut and paste a cells selection', () => {
    const selection = cellsSel(0, 0, 1, 0, 1);
    const copied = editKey(press('c', 'ctrl'), context({ selection }))!;
    expect(copied.emit).toBeUndefined();
    expect(copied.say).toBe('2 cells copied from height 1');
    expect(copied.clip).toMatchObject({ columns: 2, rows: 1 });

    const cut = editKey(press('x', 'ctrl'), context({ selection }))!;
    expect(cut.clip).toEqual(copied.clip);
    expect(cut.emit).toEqual({
      name: 'fillAt',
      event: { rect: { x: 0, y: 0, columns: 2, rows: 1 }, tile: 'empty', top: 1 },
    });
    expect(spoken(cut)).toBe('2 cells cut from height 1');

    const pasted = editKey(
      press('v', 'meta'),
      context({ selection: cellsSel(2, 1, 2, 1, 0), clip: copied.clip, mac: true }),
    )!;
    expect(pasted.emit).toEqual({
      name: 'pasteCells',
      event: { clip: copied.clip, at: { x: 2, y: 1, z: 0 } },
    });
    expect(pasted.selection).toEqual(cellsSel(2, 1, 3, 1, 0));
    expect(spoken(pasted)).toBe('2 cells pasted at column 3, row 2, height 0');
  });

  it('should move the focus with the thing moved or removed from its button', () => {
    const stepped = editKey(
      press('ArrowLeft'),
      context({ selection: objectSel(HERO), focus: button(HERO) }),
    )!;
    expect(stepped.refocus).toEqual({ kind: 'object', spot: spot(1, 0, 1) });
    expect(stepped.selection).toEqual({ kind: 'object', spot: spot(1, 0, 1) });

    // An arrow on a member's button steps the whole selected group.
    const group = groupSel(HERO, BOULDER);
    const fromMember = editKey(
      press('ArrowDown'),
      context({ selection: group, focus: button(BOULDER) }),
    )!;
    expect(fromMember.emit?.name).toBe('groupEdit');
    expect(fromMember.refocus).toEqual({ kind: 'object', spot: spot(4, 1, 0) });

    const order = LEVEL.objects;
    const last = order[order.length - 1];
    const cases: [string, LevelObject, KeyFocus, unknown][] = [
      ['next button', order[0], button(order[0]), { kind: 'object', spot: spotOf(order[1]) }],
      [
        'previous button for the last',
        last,
        button(last),
        { kind: 'object', spot: spotOf(order[order.length - 2]) },
      ],
      ['from the view the focus stays', order[0], { kind: 'view' }, undefined],
    ];
    for (const [name, o, focus, refocus] of cases) {
      const outcome = editKey(press('Delete'), context({ selection: objectSel(o), focus }))!;
      expect(outcome.refocus, name).toEqual(refocus);
      expect(outcome.selection, name).toEqual(NO_SELECTION);
    }
    const alone = level([HERO]);
    expect(
      editKey(
        press('Delete'),
        context({ draft: alone, selection: objectSel(HERO), focus: button(HERO) }),
      )!.refocus,
    ).toEqual({ kind: 'view' });
    expect(
      editKey(
        press('Delete'),
        context({
          selection: sectionSel(0, 0, 1),
          focus: { kind: 'section-button', cell: { x: 1, y: 0 }, top: 1 },
        }),
      )!.refocus,
    ).toEqual({ kind: 'view' });
  });

  it('should turn the currents to be laid while currents are picked', () => {
    const cases: [KeyPress, string][] = [
      [press('r'), 'south'],
      [press('R', 'shift'), 'north'],
    ];
    for (const [key, facing] of cases) {
      const outcome = editKey(key, context({ pick: 'current', selection: objectSel(HERO) }))!;
      expect(outcome.currentFacing).toBe(facing);
      expect(outcome.emit).toBeUndefined();
    }
  });

  it('should say selection, copy and pick texts at once and hold every edit text', () => {
    const cases: [string, KeyPress, Partial<KeyContext>, 'at once' | 'after the edit'][] = [
      [
        'cells selected',
        press('ArrowRight', 'shift'),
        { selection: cellsSel(0, 0, 0, 0, 0) },
        'at once',
      ],
      ['cells copied', press('c', 'ctrl'), { selection: cellsSel(0, 0, 1, 0, 1) }, 'at once'],
      ['picked', press('q'), { under: { kind: 'object', object: BOULDER } }, 'at once'],
      ['moved', press('ArrowLeft'), { selection: objectSel(HERO) }, 'after the edit'],
      ['turned', press('r'), { selection: objectSel(HERO) }, 'after the edit'],
      ['recoloured', press('c'), { selection: objectSel(BOULDER) }, 'after the edit'],
      ['removed', press('Delete'), { selection: objectSel(HERO) }, 'after the edit'],
      [
        'raised',
        press('PageUp', 'shift'),
        { selection: cellsSel(2, 1, 2, 1, 0) },
        'after the edit',
      ],
      ['cut', press('x', 'ctrl'), { selection: cellsSel(0, 0, 1, 0, 1) }, 'after the edit'],
      ['slab removed', press('Delete'), { selection: cellsSel(0, 0, 1, 0, 1) }, 'after the edit'],
    ];
    for (const [name, key, over, when] of cases) {
      const outcome = editKey(key, context(over))!;
      expect(when === 'at once' ? outcome.say : outcome.sayAfterEdit, name).toBeDefined();
      expect(when === 'at once' ? outcome.sayAfterEdit : outcome.say, name).toBeUndefined();
    }
  });

  it('should start carrying a copy on D', () => {
    expect(editKey(press('d'), context({ selection: sectionSel(0, 0, 1) }))).toEqual({
      startCopy: true,
    });
    expect(editKey(press('d'), context({ selection: cellsSel(0, 0, 0, 0, 0) }))).toBeNull();
  });
});

describe('escapeKey', () => {
  it('should step back one thing per press', () => {
    const esc = press('Escape');
    const base: EscapeContext = {
      focus: { kind: 'view' },
      laying: false,
      carrying: false,
      selection: NO_SELECTION,
      pick: null,
    };
    const cases: [string, Partial<EscapeContext>, string | null][] = [
      ['laying currents', { laying: true, carrying: true, pick: 'current' }, 'drop-path'],
      [
        'carrying a copy',
        { carrying: true, selection: objectSel(HERO), pick: 'cobblestone' },
        'drop-carry',
      ],
      [
        'then the selection',
        { selection: objectSel(HERO), pick: 'cobblestone' },
        'clear-selection',
      ],
      ['then the pick', { pick: 'cobblestone' }, 'clear-pick'],
      ['then nothing, default kept', {}, null],
      ['not in a text entry', { focus: { kind: 'text' }, pick: 'cobblestone' }, null],
      ['not in an overlay', { focus: { kind: 'overlay' }, pick: 'cobblestone' }, null],
    ];
    for (const [name, over, outcome] of cases)
      expect(escapeKey(esc, { ...base, ...over }), name).toBe(outcome);
    expect(escapeKey(press('Escape', 'ctrl'), { ...base, pick: 'marble' })).toBeNull();
  });
});

describe('holdsRipple', () => {
  it('should watch Z, Y and the shortcut modifier', () => {
    expect(['z', 'Y', 'Control'].map((k) => holdsRipple(k, false))).toEqual([true, true, true]);
    expect(['Meta', 'x'].map((k) => holdsRipple(k, false))).toEqual([false, false]);
    expect(holdsRipple('Meta', true)).toBe(true);
  });
});
