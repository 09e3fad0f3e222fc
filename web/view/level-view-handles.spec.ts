import { describe, expect, it } from 'vitest';

import type { Draft } from '../editor/document/public-api';
import type { LevelObject } from '../levels/rules';
import {
  followCarry,
  wallDropVector,
  type Carry,
  type CarryContext,
  type Ray,
  type StretchDrag,
  type WallCarry,
} from './carry/carry';
import { NO_SELECTION, viewDraft, type Selection } from './keys';
import {
  drawHandles,
  grabAt,
  handleLayout,
  knobCarry,
  stretchDrop,
  stretchMarks,
  stretchPreview,
  type HandleLayout,
  type HandleScene,
} from './level-view-handles';
import type { Vec3 } from './sun';

const hero: LevelObject = { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'north' };
/** A floor of 7 × 3; a marble section of five columns at top 1 on row 1; a cobblestone block south of its middle. */
const draft: Draft = viewDraft(
  [
    { top: 0, rows: ['ccccccc', 'ccccccc', 'ccccccc'] },
    { top: 1, rows: ['       ', ' mmmmm ', '   c   '] },
  ],
  { x: 0, y: 0, columns: 7, rows: 3 },
  'void',
  [hero],
);
const SECTION: Selection = { kind: 'section', cell: { x: 1, y: 1 }, top: 1 };
const HERO: Selection = { kind: 'object', spot: { x: 0, y: 0, z: 0, layer: 'standing' } };
const GROUP: Selection = {
  kind: 'group',
  members: [
    { kind: 'section', cell: { x: 3, y: 1 }, top: 1 },
    { kind: 'object', spot: { x: 0, y: 0, z: 0, layer: 'standing' } },
  ],
};

/** From the south, tilted: 10 pixels a unit east, heights lift the point. */
const tilted = ([x, y, z]: Vec3) => ({ x: 100 + 10 * x, y: 100 - 5 * y - 8 * z });

function scene(over: Partial<HandleScene> = {}): HandleScene {
  return {
    draft,
    selection: NO_SELECTION,
    moveControls: true,
    scaleControls: true,
    shown: true,
    project: tilted,
    carry: null,
    carryBlocked: false,
    copying: false,
    apart: false,
    offset: null,
    drawn: () => null,
    ...over,
  };
}

const down = (x: number, y: number): Ray => ({ origin: [x, y, 30], direction: [0, 0, -1] });
/** Level from the south toward the north, at a height. */
const levelRay = (x: number, z: number): Ray => ({ origin: [x, -10, z], direction: [0, 1, 0] });
const press = (ray: Ray) => ({
  pointer: 3,
  page: { x: 0, y: 0 },
  ray,
  forward: [0, 1, -1] as Vec3,
});
const ctx = { draft, rules: null as never, forward: [0, 1, -1] } as CarryContext;

function westStretch(): StretchDrag {
  const carry = knobCarry({ kind: 'side', side: 'west' }, draft, SECTION, press(down(0.5, -1)));
  return carry as StretchDrag;
}

describe('handleLayout', () => {
  const stretching = westStretch();
  const lifted = knobCarry({ kind: 'axis', axis: 'z' }, draft, SECTION, press(levelRay(1, 0.5)));
  it.each<[string, Partial<HandleScene>, string[], string[], string | null]>([
    ['nothing selected', {}, [], [], null],
    ['an object', { selection: HERO }, ['x', 'y'], [], null],
    [
      'an object with the move controls off',
      { selection: HERO, moveControls: false },
      [],
      [],
      null,
    ],
    [
      'a section',
      { selection: SECTION },
      ['x', 'y', 'z'],
      ['north', 'east', 'south', 'west', 'up', 'down'],
      null,
    ],
    [
      'a section with the scale controls off',
      { selection: SECTION, scaleControls: false },
      ['x', 'y', 'z'],
      [],
      null,
    ],
    [
      'a stretch dragged with the scale controls off',
      { selection: SECTION, scaleControls: false, carry: stretching },
      [],
      ['north', 'east', 'south', 'west', 'up', 'down'],
      'west',
    ],
    [
      'a section lifted by its z knob',
      { selection: SECTION, carry: lifted, apart: true },
      ['x', 'y', 'z'],
      [],
      'z',
    ],
    [
      'a copy carried',
      { selection: SECTION, copying: true },
      [],
      ['north', 'east', 'south', 'west', 'up', 'down'],
      null,
    ],
    ['a group holding a section', { selection: GROUP }, ['x', 'y', 'z'], [], null],
    ['a view that is not ready', { selection: SECTION, shown: false }, [], [], null],
  ])('should show the knobs of %s', (_, over, axes, sides, active) => {
    const layout = handleLayout(scene(over));
    expect(layout.move.map((k) => k.axis)).toEqual(axes);
    expect(layout.scale.map((k) => k.side)).toEqual(sides);
    const a = layout.active;
    expect(a === null ? null : a.kind === 'axis' ? a.axis : a.side).toBe(active);
  });

  it('should follow a lifted object and an object drawn raised', () => {
    const still = handleLayout(scene({ selection: HERO })).move[0];
    const carry = knobCarry({ kind: 'axis', axis: 'x' }, draft, HERO, press(down(0, 0)));
    const moved = handleLayout(scene({ selection: HERO, carry, offset: [2, 0, 0] })).move[0];
    expect(moved.centre.x - still.centre.x).toBe(20);
    const raised = handleLayout(
      scene({ selection: HERO, drawn: () => ({ at: [0, 0, 0], height: 1 }) }),
    );
    // Half the drawn height, 0.5 up: 4 pixels higher than the 0.2 floor's 0.1.
    expect(still.centre.y - raised.move[0].centre.y).toBeCloseTo(3.2);
  });

  it('should move the west knob with the cells a shrink shows, never past one column', () => {
    const at = (carry: Carry | null) =>
      handleLayout(scene({ selection: SECTION, carry })).scale.find((k) => k.side === 'west')!.at.x;
    const step = followCarry(westStretch(), { x: 90, y: 0 }, down(20, -1), ctx);
    // Four columns lost: the face moves from x 0.5 to 4.5.
    expect(at(step.carry) - at(null)).toBe(40);
  });

  it('should give the pressed knob, the nearer one, and none off the knobs', () => {
    const layout = handleLayout(scene({ selection: SECTION }));
    const west = layout.scale.find((k) => k.side === 'west')!;
    const x = layout.move.find((k) => k.axis === 'x')!;
    expect(grabAt(layout, west.at)).toEqual({ kind: 'side', side: 'west' });
    expect(grabAt(layout, { x: x.at.x + 5, y: x.at.y })).toEqual({ kind: 'axis', axis: 'x' });
    expect(grabAt(layout, { x: -100, y: -100 })).toBeNull();
    const group = handleLayout(scene({ selection: GROUP }));
    expect(grabAt(group, group.move[0].at)).toEqual({ kind: 'axis', axis: group.move[0].axis });
  });
});

describe('knobCarry', () => {
  it('should lock an object to x or y, and give an object no z carry', () => {
    const carry = knobCarry({ kind: 'axis', axis: 'y' }, draft, HERO, press(down(0, 0)));
    expect(carry).toMatchObject({ kind: 'object', axis: 'y', object: hero, moved: false });
    expect(knobCarry({ kind: 'axis', axis: 'z' }, draft, HERO, press(down(0, 0)))).toBeNull();
    expect(knobCarry({ kind: 'side', side: 'up' }, draft, HERO, press(down(0, 0)))).toBeNull();
  });

  it('should carry a whole group along an axis as one group move', () => {
    const start = knobCarry({ kind: 'axis', axis: 'x' }, draft, GROUP, press(down(3, -1)));
    expect(start).toMatchObject({
      kind: 'wall',
      axis: 'x',
      members: GROUP.kind === 'group' ? GROUP.members : [],
    });
    const east = followCarry(start!, { x: 200, y: 0 }, down(5, -1), ctx);
    expect(wallDropVector(east.carry as WallCarry, east.blocked)).toEqual({ x: 2, y: 0, z: 0 });
    const objectsOnly: Selection = {
      kind: 'group',
      members: [{ kind: 'object', spot: { x: 0, y: 0, z: 0, layer: 'standing' } }],
    };
    expect(
      knobCarry({ kind: 'axis', axis: 'z' }, draft, objectsOnly, press(down(0, 0))),
    ).toBeNull();
  });

  it('should raise a section by its z knob no higher than top 36', () => {
    const start = knobCarry({ kind: 'axis', axis: 'z' }, draft, SECTION, press(levelRay(1, 0.5)));
    expect(start).toMatchObject({ kind: 'wall', axis: 'z', startZ: 0.5 });
    const up = followCarry(start!, { x: 0, y: -300 }, levelRay(1, 60), ctx);
    expect(wallDropVector(up.carry as WallCarry, up.blocked)).toEqual({ x: 0, y: 0, z: 35 });
    // Sideways pointer moves don't move a carry locked to z.
    const aside = followCarry(start!, { x: 300, y: 0 }, levelRay(9, 0.5), ctx);
    expect(wallDropVector(aside.carry as WallCarry, aside.blocked)).toEqual({ x: 0, y: 0, z: 0 });
  });

  it('should stretch up and down on the vertical plane through the middle of the cells', () => {
    const up = knobCarry({ kind: 'side', side: 'up' }, draft, SECTION, press(levelRay(3, 1.2)));
    expect(up).toMatchObject({
      kind: 'stretch',
      side: 'up',
      startZ: 1.2,
      cells: expect.any(Array),
    });
    const west = westStretch();
    expect(west).toMatchObject({ kind: 'stretch', side: 'west', z: 1, start: { x: 0.5, y: -1 } });
  });
});

describe('stretchDrop', () => {
  it('should shrink five columns from the west to one, move the selection to what is left and say so', () => {
    const step = followCarry(westStretch(), { x: 90, y: 0 }, down(30, -1), ctx);
    const drop = stretchDrop(draft, step.carry as StretchDrag, step.blocked);
    expect(drop?.edit).toEqual({ cell: { x: 1, y: 1 }, top: 1, side: 'west', by: -4 });
    expect(drop?.selection).toEqual({ kind: 'section', cell: { x: 5, y: 1 }, top: 1 });
    expect(drop?.text).toMatch(
      /, column 2, row 2, top 1 stretched: 1 × 1 cells from column 6, row 2$/,
    );
  });

  it('should grow west past the area, keeping the selection on its cell as the area is now', () => {
    const step = followCarry(westStretch(), { x: -90, y: 0 }, down(-1.5, -1), ctx);
    const drop = stretchDrop(draft, step.carry as StretchDrag, step.blocked);
    expect(drop?.edit.by).toBe(2);
    expect(drop?.selection).toEqual(SECTION);
    expect(drop?.text).toMatch(/stretched: 7 × 1 cells from column 1, row 2$/);
  });

  it('should say how far up a section was stacked, and send nothing for no amount', () => {
    const up = knobCarry({ kind: 'side', side: 'up' }, draft, SECTION, press(levelRay(3, 1.2)))!;
    const raised = followCarry(up, { x: 0, y: -90 }, levelRay(3, 3.4), ctx);
    const drop = stretchDrop(draft, raised.carry as StretchDrag, raised.blocked);
    expect(drop?.edit).toMatchObject({ side: 'up', by: 2 });
    expect(drop?.selection).toBeNull();
    expect(drop?.text).toMatch(/, column 2, row 2, top 1 stretched up to top 3$/);
    expect(stretchDrop(draft, up as StretchDrag, false)).toBeNull();
  });

  it('should mark the cells a growth runs into and fall back to the last free amount', () => {
    const north = knobCarry({ kind: 'side', side: 'north' }, draft, SECTION, press(down(3, -1)))!;
    const free = followCarry(north, { x: 0, y: -90 }, down(3, 0.2), ctx);
    expect(free.blocked).toBe(false);
    expect(stretchMarks(draft, free.carry)).toBeNull();
    const south = knobCarry({ kind: 'side', side: 'south' }, draft, SECTION, press(down(3, -1)))!;
    const into = followCarry(south, { x: 0, y: 90 }, down(3, -2.2), ctx);
    expect(into.blocked).toBe(true);
    expect(stretchMarks(draft, into.carry)).toEqual({ blocked: [{ x: 3, y: 2 }], surface: 1 });
    expect(stretchDrop(draft, into.carry as StretchDrag, true)).toBeNull();
  });
});

describe('stretchPreview', () => {
  it('should show the cells a shrink gives up, the blocks a growth adds, and the tops stacked up', () => {
    const shrink = followCarry(westStretch(), { x: 90, y: 0 }, down(2.5, -1), ctx);
    expect(stretchPreview(draft, shrink.carry, shrink.blocked)).toEqual({
      blocks: [],
      clears: [
        { cell: { x: 1, y: 1 }, z: 1, height: 1 },
        { cell: { x: 2, y: 1 }, z: 1, height: 1 },
      ],
    });
    const grow = followCarry(westStretch(), { x: -90, y: 0 }, down(-0.5, -1), ctx);
    expect(stretchPreview(draft, grow.carry, grow.blocked)).toEqual({
      blocks: [{ cell: { x: 0, y: 1 }, top: 1, look: 'marble' }],
      clears: [],
    });
    const up = knobCarry({ kind: 'side', side: 'up' }, draft, SECTION, press(levelRay(3, 1.2)))!;
    const raised = followCarry(up, { x: 0, y: -90 }, levelRay(3, 2.4), ctx);
    expect(
      stretchPreview(draft, raised.carry, raised.blocked)?.blocks.map((b) => [b.cell.x, b.top]),
    ).toEqual([
      [1, 2],
      [2, 2],
      [3, 2],
      [4, 2],
      [5, 2],
    ]);
    expect(stretchPreview(draft, up, false)).toBeNull();
  });
});

describe('drawHandles', () => {
  const layout = (active: HandleLayout['active']): HandleLayout => ({
    ...handleLayout(scene({ selection: SECTION })),
    active,
  });

  it('should draw every knob, the dragged axis full and the others dimmed, and leave an unchanged layout alone', () => {
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    drawHandles(svg, layout({ kind: 'axis', axis: 'z' }));
    const opacity = (axis: string) =>
      svg.querySelector(`[data-axis="${axis}"]`)?.getAttribute('opacity');
    expect([opacity('x'), opacity('y'), opacity('z')]).toEqual(['0.25', '0.25', '1']);
    expect(svg.querySelectorAll('[data-side] circle.knob')).toHaveLength(6);
    expect(svg.querySelector('[data-side="west"] circle')?.getAttribute('fill')).toBe('#f2d16b');
    const first = svg.firstChild;
    drawHandles(svg, layout({ kind: 'axis', axis: 'z' }));
    expect(svg.firstChild).toBe(first);
    drawHandles(svg, { move: [], scale: [], active: null, pressable: false });
    expect(svg.childElementCount).toBe(0);
  });
});
