import { describe, expect, it } from 'vitest';
import type { GroupMember } from '../../editor/edits/public-api';
import type { Selection } from '../keys/selection';
import { COPY_POINTER } from './carry-records';
import { carryState, followCarry } from './carry-step';
import {
  copyDrawing,
  copyShown,
  copySourceOf,
  putDownCopy,
  startCopy,
  type CopyCarry,
} from './copy-carry';
import type { Ray } from './drag-plane';
import { ctx, down, hero, level } from '../testing/carry-level';

const page = { x: 0, y: 0 };

const heroSelected: Selection = { kind: 'object', spot: { x: 0, y: 0, z: 0, layer: 'standing' } };
const wallSelected: Selection = { kind: 'section', cell: { x: 3, y: 0 }, top: 1 };
const groupMembers: GroupMember[] = [
  { kind: 'object', spot: { x: 0, y: 0, z: 0, layer: 'standing' } },
  { kind: 'section', cell: { x: 2, y: 0 }, top: 1 },
];
const groupSelected: Selection = { kind: 'group', members: groupMembers };

/** A copy of the selection started under `at`, then moved over each of `path`, as the view runs it. */
function carried(selection: Selection, at: Ray, path: readonly Ray[] = []) {
  const members = selection.kind === 'group' ? selection.members : null;
  const source = copySourceOf(level, selection, members)!;
  const carry = startCopy(level, selection, source, at, page)!;
  let step = carryState(carry, ctx);
  for (const ray of path) step = followCarry(step.carry, page, ray, ctx);
  return { carry: step.carry as CopyCarry, blocked: step.blocked };
}

function putDown(selection: Selection, at: Ray, path: readonly Ray[] = []) {
  const { carry, blocked } = carried(selection, at, path);
  return putDownCopy(carry, blocked, ctx.rules);
}

describe('copySourceOf', () => {
  it.each([
    ['nothing selected', { kind: 'none' }, null],
    [
      'a cells selection',
      { kind: 'cells', anchor: { x: 0, y: 0 }, corner: { x: 1, y: 0 }, z: 0 },
      null,
    ],
    [
      'an object that is gone',
      { kind: 'object', spot: { x: 4, y: 1, z: 0, layer: 'standing' } },
      null,
    ],
    ['a section that is gone', { kind: 'section', cell: { x: 0, y: 1 }, top: 1 }, null],
  ] as const)('should copy nothing for %s', (_, selection, want) => {
    expect(copySourceOf(level, selection as Selection, null)).toEqual(want);
  });

  it("should copy a group only when it acts, with each section's cells", () => {
    expect(copySourceOf(level, groupSelected, null)).toBeNull();
    expect(copySourceOf(level, groupSelected, groupMembers)).toEqual({
      kind: 'group',
      sections: [
        {
          cells: [
            { x: 2, y: 0 },
            { x: 3, y: 0 },
          ],
          top: 1,
        },
      ],
      objects: [hero],
    });
  });
});

describe('startCopy', () => {
  it('should follow any pointer and start on the source when started at its own place', () => {
    const { carry, blocked } = carried(heroSelected, down(0, 0));
    expect(carry).toMatchObject({ kind: 'object', copy: true, pointer: COPY_POINTER, moved: true });
    expect(blocked).toBe(false);
    expect(copyShown(carry)).toEqual({ blocks: [], objects: [hero], lifted: true });
  });

  it('should carry the flat section only, at its own top', () => {
    // The section's middle is at world x 2.5; started a column and a half east of it.
    const { carry } = carried(wallSelected, down(4, 0));
    expect(carry.kind === 'wall' && carry.blocks.map((b) => [b.x, b.y, b.top])).toEqual([
      [2, 0, 1],
      [3, 0, 1],
    ]);
    expect(carry).toMatchObject({ z: 1, offset: { x: 1.5, y: 0 }, objects: [] });
  });
});

describe('putDownCopy', () => {
  it('should add nothing when put down on its source, also after a trip away and back', () => {
    expect(putDown(heroSelected, down(0, 0))).toBeNull();
    expect(putDown(heroSelected, down(0, 0), [down(1, 0), down(0.2, 0.1)])).toBeNull();
    expect(putDown(wallSelected, down(2.5, 0))).toBeNull();
    expect(putDown(groupSelected, down(1.5, 0), [down(1.5, -1), down(1.5, 0)])).toBeNull();
  });

  it.each([
    ['onto the floor', [down(1, 0)], { x: 1, y: 0, z: 0 }],
    ["onto the wall's top", [down(1, 0), down(2, 0)], { x: 2, y: 0, z: 1 }],
    // The quarry column is too tall: the copy goes to the last place it could stand.
    ['over a refused place', [down(1, 0), down(2, 0), down(5, 0)], { x: 2, y: 0, z: 1 }],
  ] as const)('should duplicate an object %s, select it and say it then', (_, path, at) => {
    const put = putDown(heroSelected, down(0, 0), path)!;
    const copy = { ...hero, ...at };
    const spot = { ...at, layer: 'standing' };
    expect(put).toEqual({
      emit: { name: 'duplicate', event: copy },
      selection: { kind: 'object', spot },
      speech: { kind: 'object', spot },
      copies: [copy],
      blocks: [],
      by: { x: 0, y: 0, z: 0 },
    });
  });

  it('should duplicate a section by its last free vector and select the copy', () => {
    // Two columns east and a row south is free; back on row 0 it runs into the quarry column.
    const put = putDown(wallSelected, down(2.5, 0), [down(2.5, -1), down(4.5, -1), down(4.5, 0)])!;
    const by = { x: 2, y: 1, z: 0 };
    expect(put.emit).toEqual({
      name: 'duplicateBlocks',
      event: { cell: { x: 3, y: 0 }, top: 1, by },
    });
    expect(put.selection).toEqual({ kind: 'section', cell: { x: 5, y: 1 }, top: 1 });
    expect(put.speech).toEqual({ kind: 'section', cell: { x: 5, y: 1 }, top: 1 });
    expect(put.blocks.map((b) => [b.x, b.y, b.top])).toEqual([
      [4, 1, 1],
      [5, 1, 1],
    ]);
    expect(put).toMatchObject({ copies: [], by });
  });

  it('should duplicate a group, select the copies and count them', () => {
    const put = putDown(groupSelected, down(1.5, 0), [down(1.5, -1)])!;
    const by = { x: 0, y: 1, z: 0 };
    expect(put.emit).toEqual({
      name: 'groupEdit',
      event: { members: groupMembers, edit: { kind: 'duplicate', by } },
    });
    expect(put.selection).toEqual({
      kind: 'group',
      members: [
        { kind: 'object', spot: { x: 0, y: 1, z: 0, layer: 'standing' } },
        { kind: 'section', cell: { x: 2, y: 1 }, top: 1 },
      ],
    });
    expect(put.speech).toEqual({ kind: 'text', text: '2 items duplicated' });
    expect(put.copies).toEqual([{ ...hero, y: 1 }]);
    expect(put.blocks).toHaveLength(2);
  });
});

describe('copyDrawing', () => {
  const settled = { ...hero, x: 3 };
  const shown = {
    objectOffsets: new Map([[settled, [0.5, 0, 0] as const]]),
    extraObjects: [{ ...hero, y: 1 }],
    carried: [0, -1, 0] as const,
    lifted: [2, 0, 1] as const,
  };

  it('should draw an object copy as an object of its own at the lifted offset, the source left in place', () => {
    const { carry } = carried(heroSelected, down(0, 0));
    const drawing = copyDrawing(copyShown(carry), shown);
    expect(drawing.offsets.get(hero)).toBeUndefined();
    expect(drawing.offsets.get(settled)).toEqual([0.5, 0, 0]);
    // The copy put down before stays drawn; the carried one comes after it.
    expect(drawing.extra).toEqual([{ ...hero, y: 1 }, hero]);
    const copy = drawing.extra[1];
    expect(copy).not.toBe(hero);
    expect(drawing.offsets.get(copy)).toEqual([2, 0, 1]);
    expect(drawing.blocks).toEqual([]);
  });

  it("should draw a group copy's blocks and objects at the carried offset", () => {
    const { carry } = carried(groupSelected, down(1.5, 0));
    const drawing = copyDrawing(copyShown(carry), shown);
    expect(drawing.blocks).toHaveLength(2);
    expect(drawing.blockOffset).toEqual([0, -1, 0]);
    expect(drawing.offsets.get(drawing.extra[1])).toEqual([0, -1, 0]);
  });

  it('should leave the motion as it is without a copy', () => {
    const drawing = copyDrawing(null, shown);
    expect(drawing).toMatchObject({
      offsets: shown.objectOffsets,
      extra: shown.extraObjects,
      blocks: [],
    });
  });
});
