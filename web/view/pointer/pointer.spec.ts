import { describe, expect, it } from 'vitest';

import type { LevelObject, ObjectKind, Slab } from '../../levels/rules';
import { placeObjects } from '../meshes/objects';
import { sceneModel } from '../meshes/scene-model';
import { pointerMarks } from './marks';
import { objectBoxes } from './part-boxes';
import { NO_HIT, hitByRay } from './pick';
import {
  POINTER_START,
  applyPick,
  contextMenuOpens,
  cursorFor,
  pointerDown,
  pointerLost,
  pointerMove,
  pointerUp,
  pressState,
  type PointerHooks,
  type PointerInput,
  type PointerSelection,
  type PointerState,
  type PointerView,
} from './pointer';
import type { CanvasPoint, Ray } from './ray';
import { toolLevel } from './tools';

const obj = (kind: ObjectKind, x: number, y: number, z: number): LevelObject => ({
  kind,
  x,
  y,
  z,
  facing: 'south',
});

// A 4 × 2 floor at top 0 with a wall block at (3, 0) top 1, a hero at (1, 0).
const SLABS: Slab[] = [
  { top: 0, rows: ['cccc', 'cccc'] },
  { top: 1, rows: ['   Q', '    '] },
];
const HERO = obj('warrior', 1, 0, 0);

/** Looking straight down: canvas point (x, y) lies over world (x, −y), so over cell (x, y). */
function downRay(point: CanvasPoint): Ray {
  return { origin: [point.x, -point.y, 50], direction: [0, 0, -1] };
}

function view(options: Partial<PointerView> & { objects?: LevelObject[]; water?: boolean } = {}) {
  const objects = options.objects ?? [HERO];
  const area = { x: 0, y: 0, columns: 4, rows: 2 };
  const empty = options.water ? 'water' : 'void';
  const model = sceneModel(SLABS, area, empty);
  const scene = { model, boxes: objectBoxes(placeObjects(objects, model)) };
  const v: PointerView = {
    ready: true,
    level: toolLevel({ slabs: SLABS, area, empty, objects }, model.voxels),
    pick: null,
    color: null,
    techColor: 'copper',
    beachColor: 'sand',
    selection: null,
    copyCarried: false,
    carryBlocked: false,
    shift: false,
    hit: (point) => hitByRay(scene, downRay(point)),
    ray: downRay,
    ...options,
  };
  return v;
}

/** Hooks that write down what was asked of them. */
function recorder(capture: (id: number) => void = () => {}) {
  const calls: string[] = [];
  const note =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push(args.length > 0 && typeof args[0] !== 'object' ? `${name} ${args[0]}` : name);
  const hooks: PointerHooks = {
    capture: (id) => {
      capture(id);
      calls.push('capture');
    },
    gesture: (on) => calls.push(`gesture ${on}`),
    camera: { start: note('camera'), move: note('camera move'), end: note('camera end') },
    carry: {
      putDownCopy: note('put down copy'),
      start: (c) => calls.push(`carry ${c.kind}`),
      move: note('carry move'),
      drop: note('drop'),
      lost: note('carry lost'),
    },
    toggleMember: (m) => calls.push(`toggle ${m.kind}`),
    selectObject: (o) => calls.push(`select ${o.kind}`),
    selectSection: (c, top) => calls.push(`select section ${c.x},${c.y} top ${top}`),
    clearSelection: note('clear selection'),
    clearPick: note('clear pick'),
    openMenu: note('menu'),
    fillAt: (a) => calls.push(`fill: ${a.text}`),
    layCurrents: (a) => calls.push(`lay: ${a.text}`),
    place: (e) => calls.push(`place ${e.kind} at ${e.at.x},${e.at.y},${e.at.z}`),
  };
  return { calls, hooks };
}

function input(x: number, y: number, extra: Partial<PointerInput> = {}): PointerInput {
  return {
    pointerId: 7,
    button: 0,
    page: { x: x * 100, y: y * 100 },
    point: { x, y },
    shiftKey: false,
    altKey: false,
    ...extra,
  };
}

const GROUP: PointerSelection = {
  kind: 'group',
  members: [{ kind: 'object', spot: { x: 1, y: 0, z: 0, layer: 'standing' } }],
};

describe('pointerDown', () => {
  const running: PointerState = {
    ...POINTER_START,
    gesture: {
      kind: 'press',
      block: null,
      pointer: 1,
      button: 0,
      start: { x: 0, y: 0 },
      moved: false,
    },
  };
  it.each<[string, Partial<PointerView>, PointerInput, string[], string | null, PointerState?]>([
    [
      '1: a left press puts a carried copy down',
      { copyCarried: true, pick: 'marble' },
      input(2, 1),
      ['put down copy'],
      null,
    ],
    [
      '1: any other press is swallowed',
      { copyCarried: true },
      input(2, 1, { button: 2 }),
      [],
      null,
    ],
    ['2: nothing before the view draws', { ready: false }, input(2, 1, { button: 2 }), [], null],
    ['2: nothing while a gesture runs', {}, input(2, 1, { button: 2 }), [], 'press', running],
    [
      '3: the right button pans, even with a pick',
      { pick: 'marble' },
      input(2, 1, { button: 2 }),
      ['capture', 'gesture true', 'camera pan'],
      'camera',
    ],
    [
      '3: the middle button orbits',
      {},
      input(2, 1, { button: 1 }),
      ['capture', 'gesture true', 'camera orbit'],
      'camera',
    ],
    [
      '3: Alt with the left button orbits',
      { pick: 'marble' },
      input(2, 1, { altKey: true }),
      ['capture', 'gesture true', 'camera orbit'],
      'camera',
    ],
    ['3: other buttons do nothing', {}, input(2, 1, { button: 3 }), [], null],
    [
      'a knob takes a left press before the object under it',
      { knob: () => ({ kind: 'axis', axis: 'x' }) },
      input(1, 0),
      ['capture', 'gesture true', 'carry knob'],
      'carry',
    ],
    [
      'Alt with the left button on a knob still orbits',
      { knob: () => ({ kind: 'side', side: 'west' }) },
      input(1, 0, { altKey: true }),
      ['capture', 'gesture true', 'camera orbit'],
      'camera',
    ],
    [
      '4: a tile paints',
      { pick: 'marble', selection: GROUP },
      input(2, 1, { shiftKey: true }),
      ['capture', 'gesture true'],
      'paint',
    ],
    ['4: a tile with nothing to fill does nothing', { pick: 'empty' }, input(9, 9), [], null],
    [
      '5: "current" lays currents',
      { pick: 'current' },
      input(2, 1),
      ['capture', 'gesture true'],
      'lay',
    ],
    [
      '6: another kind places',
      { pick: 'goblin' },
      input(1, 0),
      ['capture', 'gesture true'],
      'place',
    ],
    [
      '7: Shift adds the member under the pointer',
      { selection: GROUP },
      input(1, 0, { shiftKey: true }),
      ['toggle object'],
      null,
    ],
    ['7: Shift adds a section', {}, input(3, 0, { shiftKey: true }), ['toggle section'], null],
    [
      '8: a member of the selected group carries the group',
      { selection: GROUP },
      input(1, 0),
      ['capture', 'gesture true', 'carry group'],
      'carry',
    ],
    [
      '9: an object is selected and carried',
      { selection: { kind: 'cells', anchor: { x: 0, y: 0 }, corner: { x: 3, y: 1 }, z: 0 } },
      input(1, 0),
      ['capture', 'gesture true', 'select warrior', 'carry object'],
      'carry',
    ],
    [
      '10: nothing under the pointer clears the selection',
      { hit: () => NO_HIT },
      input(2, 1),
      ['clear selection'],
      null,
    ],
    ['10: so does the ground outside the area', {}, input(6, 1), ['clear selection'], null],
    [
      '11: a cell of the selected cells carries the region',
      { selection: { kind: 'cells', anchor: { x: 3, y: 1 }, corner: { x: 2, y: 0 }, z: 0 } },
      input(3, 0),
      ['capture', 'gesture true', 'carry region'],
      'carry',
    ],
    [
      '12: a block selects its section and carries it',
      {},
      input(3, 0),
      ['capture', 'gesture true', 'select section 3,0 top 1', 'carry section'],
      'carry',
    ],
    [
      '12: the selected section is carried as it is',
      { selection: { kind: 'section', cell: { x: 0, y: 1 }, top: 0 } },
      input(2, 1),
      ['capture', 'gesture true', 'carry section'],
      'carry',
    ],
  ])('should answer %s', (_, options, event, calls, gesture, state = POINTER_START) => {
    const r = recorder();
    const next = pointerDown(state, event, view(options), r.hooks);
    expect(r.calls).toEqual(calls);
    expect(next.gesture?.kind ?? null).toBe(gesture);
  });

  it('13: should press the ground inside the area and clear the selection on a click', () => {
    const hole: Slab[] = [{ top: 0, rows: ['cc c', 'cccc'] }];
    const model = sceneModel(hole, { x: 0, y: 0, columns: 4, rows: 2 }, 'void');
    const v = view({
      level: toolLevel({ slabs: hole, area: model.area, empty: 'void', objects: [] }),
      hit: (p) => hitByRay({ model, boxes: [] }, downRay(p)),
    });
    const r = recorder();
    const pressed = pointerDown(POINTER_START, input(2, 0), v, r.hooks);
    expect(pressed.gesture?.kind).toBe('press');
    pointerUp(pressed, input(2, 0), v, r.hooks);
    expect(r.calls).toEqual(['capture', 'gesture true', 'clear selection', 'gesture false']);
  });

  it('should start nothing when the pointer is already gone', () => {
    const r = recorder(() => {
      throw new DOMException('gone', 'NotFoundError');
    });
    for (const event of [input(2, 1, { button: 2 }), input(3, 0)]) {
      const next = pointerDown(POINTER_START, event, view(), r.hooks);
      expect(next.gesture).toBeNull();
    }
    expect(r.calls).toEqual([]);
  });

  it('should let other capture failures through', () => {
    const r = recorder(() => {
      throw new TypeError('broken');
    });
    expect(() => pointerDown(POINTER_START, input(3, 0), view(), r.hooks)).toThrow(TypeError);
  });
});

describe('clicks and drags', () => {
  // Three pixels are a click, four start the drag.
  it.each<[number, boolean]>([
    [3, true],
    [4, false],
  ])('should take a right press moved %d pixels as a click: %s', (pixels, click) => {
    const r = recorder();
    const v = view();
    const down = input(3, 0, { button: 2 });
    let state = pointerDown(POINTER_START, down, v, r.hooks);
    const moved = { ...down, page: { x: down.page.x + pixels, y: down.page.y } };
    state = pointerMove(state, moved, v, r.hooks);
    state = pointerUp(state, moved, v, r.hooks);
    expect(state.gesture).toBeNull();
    const tail = click ? ['select section 3,0 top 1', 'menu'] : [];
    expect(r.calls).toEqual([
      'capture',
      'gesture true',
      'camera pan',
      'camera move',
      'camera end',
      ...tail,
      'gesture false',
    ]);
  });

  it('should only clear the pick on a right click with something picked', () => {
    const r = recorder();
    const v = view({ pick: 'marble' });
    const down = input(3, 0, { button: 2 });
    pointerUp(pointerDown(POINTER_START, down, v, r.hooks), down, v, r.hooks);
    expect(r.calls).toContain('clear pick');
    expect(r.calls).not.toContain('menu');
  });

  it('should open the menu on a group member without changing the selection, and nothing on the ground', () => {
    const r = recorder();
    const down = input(1, 0, { button: 2 });
    const v = view({ selection: GROUP });
    pointerUp(pointerDown(POINTER_START, down, v, r.hooks), down, v, r.hooks);
    expect(
      r.calls.filter((c) => !c.startsWith('camera') && !c.startsWith('gesture') && c !== 'capture'),
    ).toEqual(['menu']);
    const off = recorder();
    const outside = input(6, 1, { button: 2 });
    pointerUp(pointerDown(POINTER_START, outside, view(), off.hooks), outside, view(), off.hooks);
    expect(off.calls).not.toContain('menu');
  });

  it('should move only with its own pointer', () => {
    const r = recorder();
    const v = view({ pick: 'marble' });
    const state = pointerDown(POINTER_START, input(0, 1), v, r.hooks);
    const other = pointerMove(
      state,
      input(3, 1, { pointerId: 8, page: { x: 900, y: 900 } }),
      v,
      r.hooks,
    );
    expect(other.gesture).toBe(state.gesture);
    expect(pointerUp(other, input(3, 1, { pointerId: 8 }), v, r.hooks).gesture).toBe(state.gesture);
  });

  it('should paint the dragged row on release', () => {
    const r = recorder();
    const v = view({ pick: 'marble', objects: [] });
    let state = pointerDown(POINTER_START, input(0, 1), v, r.hooks);
    state = pointerMove(state, input(2, 1), v, r.hooks);
    pointerUp(state, input(2, 1), v, r.hooks);
    expect(r.calls).toEqual([
      'capture',
      'gesture true',
      'fill: 3 cells filled with Marble floor, blocks with top 1',
      'gesture false',
    ]);
  });

  it('should lay a path on water and place with Shift held at the release', () => {
    const water = view({ pick: 'current', water: true, objects: [] });
    const r = recorder();
    let state = pointerDown(POINTER_START, input(4, 0), water, r.hooks);
    state = pointerMove(state, input(6, 0), water, r.hooks);
    pointerUp(state, input(6, 0), water, r.hooks);
    expect(r.calls).toContain('lay: Currents laid: 3');
    const p = recorder();
    const v = view({ pick: 'pull' });
    const pressed = pointerDown(POINTER_START, input(1, 0), v, p.hooks);
    expect(pointerUp(pressed, input(1, 0), v, p.hooks).gesture).toBeNull();
    expect(p.calls).not.toContain('place pull at 1,0,0');
    const again = pointerDown(POINTER_START, input(1, 0), v, p.hooks);
    pointerUp(again, input(1, 0, { shiftKey: true }), v, p.hooks);
    expect(p.calls).toContain('place pull at 1,0,0');
  });

  it('should end a lost gesture without an edit', () => {
    const r = recorder();
    const v = view();
    const state = pointerDown(POINTER_START, input(1, 0), v, r.hooks);
    expect(pointerLost(state, 7, r.hooks).gesture).toBeNull();
    expect(r.calls.slice(-2)).toEqual(['carry lost', 'gesture false']);
  });
});

describe('the press state', () => {
  const at = (x: number, y: number): PointerState => ({ ...POINTER_START, point: { x, y } });
  const dragging = (drag: 'orbit' | 'pan'): PointerState => ({
    ...at(0, 0),
    gesture: { kind: 'camera', drag, pointer: 1, button: 1, start: { x: 0, y: 0 }, moved: true },
  });
  const carrying: PointerState = {
    ...at(0, 0),
    gesture: {
      kind: 'carry',
      carry: { kind: 'object', object: HERO },
      pointer: 1,
      button: 0,
      start: { x: 0, y: 0 },
      moved: true,
    },
  };
  it.each<
    [
      string,
      PointerState,
      Partial<PointerView> & { objects?: LevelObject[] },
      string | null,
      string,
    ]
  >([
    ['orbiting', dragging('orbit'), {}, 'orbit', 'move'],
    ['panning', dragging('pan'), {}, 'pan', 'all-scroll'],
    ['carrying', carrying, {}, 'carry', 'grabbing'],
    ['carrying to a refused target', carrying, { carryBlocked: true }, 'blocked', 'not-allowed'],
    ['nothing under the pointer', at(2, 1), { pick: 'marble', hit: () => NO_HIT }, null, 'default'],
    ['a tile over a top face', at(2, 1), { pick: 'marble' }, 'paint', 'crosshair'],
    [
      'a tile over a cell where an object stands',
      at(1, 0),
      { pick: 'marble' },
      'blocked',
      'not-allowed',
    ],
    ['a tile over the ground outside', at(6, 1), { pick: 'marble' }, 'paint', 'crosshair'],
    ['"empty" over the ground', at(6, 1), { pick: 'empty' }, 'blocked', 'not-allowed'],
    ['a hero over a free floor', at(2, 1), { pick: 'pull' }, 'paint', 'crosshair'],
    ['a hero over a hero', at(1, 0), { pick: 'pull', objects: [HERO] }, 'blocked', 'not-allowed'],
    [
      'a hero over a hero with Shift',
      at(1, 0),
      { pick: 'pull', shift: true },
      'paint',
      'crosshair',
    ],
    ['a lily pad on void', at(2, 1), { pick: 'lily-pad' }, 'blocked', 'not-allowed'],
    ['nothing picked over an object', at(1, 0), {}, 'take', 'pointer'],
    ['nothing picked over a block', at(3, 0), {}, 'take', 'pointer'],
    ['nothing picked over the ground', at(6, 1), {}, null, 'default'],
  ])('should answer %s', (_, state, options, press, cursor) => {
    const got = pressState(state, view(options));
    expect(got).toBe(press);
    expect(cursorFor(got)).toBe(cursor);
  });
});

describe('a pick and the context menu event', () => {
  it('should apply a new pick to selected cells at once, then clear it', () => {
    const r = recorder();
    const v = view({
      pick: 'parquet',
      selection: { kind: 'cells', anchor: { x: 0, y: 1 }, corner: { x: 1, y: 1 }, z: 1 },
    });
    const next = applyPick(POINTER_START, v, r.hooks);
    expect(r.calls).toEqual([
      'fill: 2 cells filled with Parquet floor, blocks with top 1',
      'clear pick',
    ]);
    expect(applyPick(next, { ...v, pick: null }, r.hooks).gesture).toBeNull();
  });

  it('should end a tool of another element and a carry, and clear an object selection', () => {
    const r = recorder();
    const v = view({ pick: 'marble' });
    const painting = pointerDown(POINTER_START, input(2, 1), v, r.hooks);
    expect(applyPick(painting, { ...v, pick: 'parquet' }, r.hooks).gesture).toBeNull();
    const carrying = pointerDown(POINTER_START, input(1, 0), view(), r.hooks);
    r.calls.length = 0;
    const next = applyPick(
      carrying,
      view({
        pick: 'goblin',
        selection: { kind: 'object', spot: { x: 1, y: 0, z: 0, layer: 'standing' } },
      }),
      r.hooks,
    );
    expect(next.gesture).toBeNull();
    expect(r.calls).toEqual(['carry lost', 'gesture false', 'clear selection']);
  });

  it('should open the menu from the event only for a keyboard one on a focused button', () => {
    const r = recorder();
    const right = pointerDown(POINTER_START, input(3, 0, { button: 2 }), view(), r.hooks);
    expect(contextMenuOpens(POINTER_START, true)).toBe(true);
    expect(contextMenuOpens(POINTER_START, false)).toBe(false);
    expect(contextMenuOpens(right, true)).toBe(false);
  });
});

describe('the pointer marks', () => {
  const at = (x: number, y: number): PointerState => ({ ...POINTER_START, point: { x, y } });
  const marks = (state: PointerState, options: Partial<PointerView>, lifted = false) => {
    const v = view(options);
    return pointerMarks(state, v, v.hit(state.point!), lifted);
  };
  it('should ghost the block a tile would paint, without the hovered face', () => {
    const m = marks(at(2, 1), { pick: 'marble' });
    expect(m.tileGhost).toEqual([{ cell: { x: 2, y: 1 }, top: 1, look: 'marble' }]);
    expect(m.hover).toBeNull();
    expect(m.snap).toBeNull();
  });
  it('should mark the cell where a painted block meets an object', () => {
    const m = marks(at(1, 0), { pick: 'marble' });
    expect(m.tileGhost).toEqual([]);
    expect(m.snap).toEqual({ blocked: [{ x: 1, y: 0 }], surface: 1 });
  });
  it('should show the face and the cleared column for "empty", but no face while lifted', () => {
    const m = marks(at(3, 0), { pick: 'empty' });
    expect(m.hover).toEqual({ cell: { x: 3, y: 0 }, top: 1, face: 'top' });
    expect(m.preview).toEqual({ blocks: [], clears: [{ cell: { x: 3, y: 0 }, z: 1, height: 1 }] });
    expect(marks(at(3, 0), { pick: 'empty' }, true).hover).toBeNull();
  });
  it('should mark a refused placing spot, and nothing with nothing picked', () => {
    expect(marks(at(1, 0), { pick: 'pull' }).snap).toEqual({
      blocked: [{ x: 1, y: 0 }],
      surface: 0,
    });
    expect(marks(at(1, 0), { pick: 'pull', shift: true }).snap).toBeNull();
    expect(marks(at(1, 0), {})).toEqual({ hover: null, preview: null, snap: null, tileGhost: [] });
  });
});
