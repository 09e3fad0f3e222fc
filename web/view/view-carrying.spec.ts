import { describe, expect, it } from 'vitest';

import type { LevelObject, Slab } from '../levels/rules';
import type { CarryContext } from './carry/carry';
import type { MotionCell } from './frame/frame-motion';
import type { Selection, Speech } from './keys';
import { NO_MOTION, carriedOffset, liftedOffset, sending, type LevelInputs } from './motion/motion';
import { NO_HIT, standingRules, toolLevel, type Hit, type PointerInput } from './pointer';
import { ViewCarrying } from './view-carrying';

const hero: LevelObject = { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'north' };
/** A floor of 6 × 2; a wall section at top 1 in columns 2 and 3 of row 0; a quarry column at column 5 too tall to stand on. */
const slabs: Slab[] = [
  { top: 0, rows: ['cccccc', 'cccccc'] },
  { top: 1, rows: ['  TT Q', '      '] },
  ...Array.from({ length: 35 }, (_, i) => ({ top: i + 2, rows: ['     Q', '      '] })),
];
const level: LevelInputs = { slabs, objects: [hero], area: { x: 0, y: 0, columns: 6, rows: 2 } };

/** A canvas point is the world point under it; the page is 50 pixels a cell. */
const at = (x: number, y: number): PointerInput => ({
  pointerId: 1,
  button: 0,
  page: { x: x * 50, y: y * 50 },
  point: { x, y },
  shiftKey: false,
  altKey: false,
});

/** A carrying over stand-ins, with a clock the test moves. */
function carrying(options: { reduced?: boolean; hit?: Hit; selection?: Selection } = {}) {
  let inputs = level;
  let now = 1000;
  const cell: MotionCell = { current: NO_MOTION };
  const sent: [string, unknown, Speech | null][] = [];
  const fit: boolean[] = [];
  let selection: Selection = options.selection ?? { kind: 'none' };
  const context = (): CarryContext => {
    const tools = toolLevel({ ...inputs, empty: 'void' });
    return { draft: tools.draft, rules: standingRules(tools.standing), forward: [0, 1, -1] };
  };
  const carry = new ViewCarrying({
    inputs: () => inputs,
    context,
    ray: (p) => ({ origin: [p.x, -p.y, 50], direction: [0, 0, -1] }),
    hit: () => options.hit ?? NO_HIT,
    motion: cell,
    reducedMotion: () => options.reduced ?? false,
    now: () => now,
    send: (name, event, speech) => {
      cell.current = sending(cell.current, inputs, now);
      sent.push([name, event, speech]);
    },
    selection: () => selection,
    select: (s) => (selection = s),
    freezeFit: (frozen) => fit.push(frozen),
    redraw: () => {},
  });
  return {
    carry,
    cell,
    sent,
    fit,
    selection: () => selection,
    later: (ms: number) => (now += ms),
    now: () => now,
    answer: (next: LevelInputs) => (inputs = next),
  };
}

describe('an object carry', () => {
  it('should follow the pointer across a wall, mark a cell it cannot stand on and land on its last standable cell', () => {
    const c = carrying();
    c.carry.fromPress({ kind: 'object', object: hero }, at(0, 0));
    expect(c.fit).toEqual([true]);
    c.carry.move(at(2, 0));
    // Lifted onto the wall's top.
    c.later(200);
    expect(liftedOffset(c.cell.current, c.now())).toEqual([2, 0, 1]);
    expect(c.cell.carrying?.lifted).toEqual([hero]);
    c.carry.move(at(5, 0));
    expect(c.carry.blocked).toBe(true);
    expect(c.carry.marks).toEqual({ level: [{ x: 5, y: 0, top: 0 }], carried: [] });
    c.later(200);
    c.carry.drop(at(5, 0));
    expect(c.sent).toEqual([
      [
        'move',
        {
          from: { x: 0, y: 0, z: 0, layer: 'standing' },
          to: { x: 2, y: 0, z: 1, layer: 'standing' },
        },
        { kind: 'object', spot: { x: 2, y: 0, z: 1, layer: 'standing' } },
      ],
    ]);
    expect(c.selection()).toEqual({
      kind: 'object',
      spot: { x: 2, y: 0, z: 1, layer: 'standing' },
    });
    // Drawn where it was last shown (the refused cell) until the edit lands.
    expect(c.cell.current.settle).toMatchObject({ shown: [5, 0, 0], after: { x: 2, y: 0, z: 1 } });
    expect(c.cell.current.lifted).toBeNull();
    expect(c.cell.carrying).toBeNull();
    expect(c.fit).toEqual([true, false]);
  });

  it('should select without moving when the pointer stays within the threshold', () => {
    const c = carrying();
    c.carry.fromPress({ kind: 'object', object: hero }, at(0, 0));
    c.carry.move(at(0.06, 0));
    expect(c.cell.current.lifted).toBeNull();
    c.carry.drop(at(0.06, 0));
    expect(c.sent).toEqual([]);
    expect(c.cell.current.settle).toBeNull();
  });

  it('should jump under reduced motion and settle nothing', () => {
    const c = carrying({ reduced: true });
    c.carry.fromPress({ kind: 'object', object: hero }, at(0, 0));
    c.carry.move(at(1, 0));
    expect(liftedOffset(c.cell.current, c.now())).toEqual([1, 0, 0]);
    c.carry.drop(at(1, 0));
    expect(c.sent.map(([name]) => name)).toEqual(['move']);
    expect(c.cell.current.settle).toBeNull();
  });

  it('should end without an edit and show nothing lifted when the carry is lost', () => {
    const c = carrying();
    c.carry.fromPress({ kind: 'object', object: hero }, at(0, 0));
    c.carry.move(at(1, 0));
    c.carry.end();
    expect(c.sent).toEqual([]);
    expect(c.cell.current.lifted).toBeNull();
    expect(c.cell.carrying).toBeNull();
    expect(c.carry.carry).toBeNull();
    expect(c.fit).toEqual([true, false]);
  });
});

describe('a section carry', () => {
  const wall = { kind: 'section', cell: { x: 2, y: 0 }, top: 1 } as const;

  it('should show the section moved, emit the move and keep it where it was shown until the edit lands', () => {
    const c = carrying();
    c.carry.fromPress(wall, at(2, 0));
    expect(c.cell.carrying?.blocks.map((b) => [b.x, b.y, b.top])).toEqual([
      [2, 0, 1],
      [3, 0, 1],
    ]);
    c.carry.move(at(2, 1));
    c.later(200);
    expect(carriedOffset(c.cell.current, c.now())).toEqual([0, -1, 0]);
    c.carry.drop(at(2, 1));
    const by = { x: 0, y: 1, z: 0 };
    expect(c.sent).toEqual([
      [
        'moveBlocks',
        { cell: { x: 2, y: 0 }, top: 1, by },
        { kind: 'section', cell: { x: 2, y: 1 }, top: 1 },
      ],
    ]);
    expect(c.selection()).toEqual({ kind: 'section', cell: { x: 2, y: 1 }, top: 1 });
    const blocks = c.cell.current.blocks;
    expect(blocks).toMatchObject({ cause: 'drop', landed: false, by });
    expect(blocks?.blocks.map((b) => [b.x, b.y, b.top])).toEqual([
      [2, 1, 1],
      [3, 1, 1],
    ]);
    expect(blocks?.ring).toEqual({
      cells: [
        { x: 2, y: 1 },
        { x: 3, y: 1 },
      ],
      top: 1,
    });
    expect(c.cell.current.carried).toBeNull();
  });

  it('should mark the blocked blocks on the carried blocks and drop at the last free vector', () => {
    const c = carrying();
    c.carry.fromPress(wall, at(2, 0));
    c.carry.move(at(3, 0));
    // Onto the quarry column.
    c.carry.move(at(4, 0));
    expect(c.carry.blocked).toBe(true);
    expect(c.carry.marks.level).toEqual([]);
    expect(c.carry.marks.carried).toEqual([{ x: 3, y: 0, top: 1 }]);
    c.carry.drop(at(4, 0));
    expect(c.sent.map(([name, event]) => [name, (event as { by: unknown }).by])).toEqual([
      ['moveBlocks', { x: 1, y: 0, z: 0 }],
    ]);
  });

  it('should emit nothing for a drag back to its place and glide back from where it was shown', () => {
    const c = carrying();
    c.carry.fromPress(wall, at(2, 0));
    c.carry.move(at(2, 1));
    c.later(60);
    c.carry.move(at(2, 0));
    c.carry.drop(at(2, 0));
    expect(c.sent).toEqual([]);
    expect(c.cell.current.blocks).toMatchObject({ landed: true, by: { x: 0, y: 0, z: 0 } });
    expect(carriedOffset(c.cell.current, c.now())).toBeNull();
  });
});

describe('a group carry', () => {
  const members = [
    { kind: 'section', cell: { x: 2, y: 0 }, top: 1 },
    { kind: 'object', spot: { x: 0, y: 0, z: 0, layer: 'standing' } },
  ] as const;

  it('should carry its members from the pressed one, emit one group move and select them where they went', () => {
    const hit: Hit = { object: { object: hero, distance: 1 }, block: null };
    const c = carrying({ hit, selection: { kind: 'group', members } });
    c.carry.fromPress({ kind: 'group', members, hit }, at(0, 0));
    expect(c.cell.carrying?.objects).toEqual([hero]);
    c.carry.move(at(0, 1));
    c.carry.drop(at(0, 1));
    expect(c.sent).toEqual([
      [
        'groupEdit',
        { members, edit: { kind: 'move', by: { x: 0, y: 1, z: 0 } } },
        { kind: 'text', text: '2 items moved' },
      ],
    ]);
    expect(c.selection()).toEqual({
      kind: 'group',
      members: [
        { kind: 'section', cell: { x: 2, y: 1 }, top: 1 },
        { kind: 'object', spot: { x: 0, y: 1, z: 0, layer: 'standing' } },
      ],
    });
    // The hero waits at its old place, drawn with the blocks.
    expect(c.cell.current.blocks?.objects).toEqual([{ before: hero, after: { ...hero, y: 1 } }]);
  });
});

describe('a region carry', () => {
  const cells = { rect: { x: 0, y: 1, columns: 2, rows: 1 }, z: 0 };
  const selection: Selection = {
    kind: 'cells',
    anchor: { x: 0, y: 1 },
    corner: { x: 1, y: 1 },
    z: 0,
  };

  it.each([
    ['east', 1, { x: 1, y: 1 }, '2 cells moved to column 2, row 2'],
    // Past the west edge the area grows: the cells then start the first column.
    ['west', -1, { x: -1, y: 1 }, '2 cells moved to column 1, row 2'],
  ])('should move the cells %s, hold them where they went and say where', (_, dx, anchor, text) => {
    const c = carrying({ selection });
    c.carry.fromPress({ kind: 'region', cells, from: { x: 0, y: 1 } }, at(0, 1));
    expect(c.cell.carrying?.blocks.map((b) => [b.x, b.y, b.top])).toEqual([
      [0, 1, 0],
      [1, 1, 0],
    ]);
    c.carry.move(at(dx, 1));
    c.carry.drop(at(dx, 1));
    expect(c.sent).toEqual([
      ['moveRegion', { ...cells, by: { x: dx, y: 0 } }, { kind: 'text', text }],
    ]);
    expect(c.selection()).toMatchObject({ kind: 'cells', anchor });
    expect(c.cell.current.regionHold).toMatchObject({
      rect: cells.rect,
      z: 0,
      by: { x: dx, y: 0 },
    });
    expect(c.cell.current.carried).toBeNull();
  });

  it('should not move onto a refused place, and glide back', () => {
    // The wall's cells at its top, carried west onto a hero's place.
    const wall = { rect: { x: 2, y: 0, columns: 2, rows: 1 }, z: 1 };
    const picked: Selection = {
      kind: 'cells',
      anchor: { x: 2, y: 0 },
      corner: { x: 3, y: 0 },
      z: 1,
    };
    const c = carrying({ selection: picked });
    c.answer({ ...level, objects: [{ ...hero, x: 1 }] });
    c.carry.fromPress({ kind: 'region', cells: wall, from: { x: 2, y: 0 } }, at(2, 0));
    c.carry.move(at(1, 0));
    expect(c.carry.blocked).toBe(true);
    expect(c.carry.marks.level).toEqual([{ x: 1, y: 0, top: 1 }]);
    c.later(200);
    // Shown where it was while blocked.
    expect(carriedOffset(c.cell.current, c.now())).toEqual([0, 0, 0]);
    c.carry.drop(at(1, 0));
    expect(c.sent).toEqual([]);
    expect(c.cell.current.regionHold).toBeNull();
    expect(c.selection()).toBe(picked);
  });

  it.each([
    [
      'a block selects its section',
      { kind: 'block', cell: { x: 0, y: 1 }, top: 0, face: 'top', point: [0, -1, 0], distance: 5 },
      { kind: 'section', cell: { x: 0, y: 1 }, top: 0 },
    ],
    [
      'the ground clears the selection',
      {
        kind: 'ground',
        cell: { x: 9, y: 9 },
        z: 0,
        inside: false,
        point: [9, -9, -1],
        distance: 5,
      },
      { kind: 'none' },
    ],
    ['nothing keeps the selection', null, selection],
  ] as const)('should take a click without moving as a click: %s', (_, block, after) => {
    const c = carrying({ selection, hit: { object: null, block } as Hit });
    c.carry.fromPress({ kind: 'region', cells, from: { x: 0, y: 1 } }, at(0, 1));
    c.carry.drop(at(0, 1));
    expect(c.sent).toEqual([]);
    expect(c.selection()).toEqual(after);
  });
});
