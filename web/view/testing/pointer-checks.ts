/**
 * The pointer's state machine on the rendering test page, wired to a plain
 * canvas the way the view wires it: real pointer events, real pointer
 * capture and the "contextmenu" the browser fires, with hooks that write
 * down what they were asked. The picture is left out: the canvas looks
 * straight down, 50 pixels a cell, so a point names its cell by itself.
 */
// The spoken texts name tiles as the palette does, through $localize.
import '@angular/localize/init';

import type { Slab } from '../../levels/rules';
import { sceneModel } from '../meshes/scene-model';
import {
  POINTER_START,
  contextMenuOpens,
  hitByRay,
  pointerDown,
  pointerInput,
  pointerLeave,
  pointerLost,
  pointerMove,
  pointerUp,
  toolLevel,
  type CanvasPoint,
  type PointerHooks,
  type PointerState,
  type PointerView,
  type Ray,
} from '../pointer';

const CELL = 50;
// A 6 × 4 floor with a hole at (4, 2) and a wall block at (5, 0).
const SLABS: Slab[] = [
  { top: 0, rows: ['cccccc', 'cccccc', 'cccc c', 'cccccc'] },
  { top: 1, rows: ['     Q', '      ', '      ', '      '] },
];
const AREA = { x: 0, y: 0, columns: 6, rows: 4 };

const ray = (p: CanvasPoint): Ray => ({
  origin: [p.x / CELL - 0.5, -(p.y / CELL - 0.5), 40],
  direction: [0, 0, -1],
});

let calls: string[] = [];
let state: PointerState = POINTER_START;
let pick: string | null = null;

function view(): PointerView {
  const model = sceneModel(SLABS, AREA, 'void');
  return {
    ready: true,
    level: toolLevel({ slabs: SLABS, area: AREA, empty: 'void', objects: [] }, model.voxels),
    pick,
    color: null,
    techColor: 'copper',
    beachColor: 'sand',
    selection: null,
    copyCarried: false,
    carryBlocked: false,
    shift: false,
    hit: (p) => hitByRay({ model, boxes: [] }, ray(p)),
    ray,
  };
}

function mount(): { width: number; height: number } {
  const canvas = document.createElement('canvas');
  canvas.width = AREA.columns * CELL;
  canvas.height = AREA.rows * CELL;
  canvas.style.cssText = 'position:absolute;left:0;top:0;touch-action:none';
  document.body.append(canvas);
  const hooks: PointerHooks = {
    capture: (id) => canvas.setPointerCapture(id),
    gesture: (on) => calls.push(`gesture ${on}`),
    camera: {
      start: (drag) => calls.push(`camera ${drag}`),
      move: () => {},
      end: () => calls.push('camera end'),
    },
    carry: {
      putDownCopy: () => calls.push('put down copy'),
      start: (c) => calls.push(`carry ${c.kind}`),
      move: () => {},
      drop: () => calls.push('drop'),
      lost: () => calls.push('carry lost'),
    },
    toggleMember: () => calls.push('toggle'),
    selectObject: () => calls.push('select object'),
    selectSection: (c, top) => calls.push(`select section ${c.x},${c.y} top ${top}`),
    clearSelection: () => calls.push('clear selection'),
    clearPick: () => calls.push('clear pick'),
    openMenu: () => calls.push('menu'),
    fillAt: (a) => calls.push(`fill ${JSON.stringify(a.edit.rect)}`),
    layCurrents: (a) => calls.push(a.text),
    place: (e) => calls.push(`place ${e.kind}`),
  };
  const on = (type: string, run: (event: PointerEvent) => PointerState) =>
    canvas.addEventListener(type, (event) => {
      state = run(event as PointerEvent);
    });
  on('pointerdown', (e) => pointerDown(state, pointerInput(e, canvas), view(), hooks));
  on('pointermove', (e) => pointerMove(state, pointerInput(e, canvas), view(), hooks));
  on('pointerup', (e) => pointerUp(state, pointerInput(e, canvas), view(), hooks));
  on('pointercancel', (e) => pointerLost(state, e.pointerId, hooks));
  on('lostpointercapture', (e) => pointerLost(state, e.pointerId, hooks));
  on('pointerleave', () => pointerLeave(state));
  canvas.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    calls.push(`contextmenu ${contextMenuOpens(state, false) ? 'opens' : 'suppressed'}`);
  });
  return { width: canvas.width, height: canvas.height };
}

(window as unknown as Record<string, unknown>)['__pointer__'] = {
  mount,
  setPick: (p: string | null) => {
    pick = p;
  },
  /** What the hooks were asked since the last call, and whether a gesture still runs. */
  take: () => {
    const taken = { calls, running: state.gesture !== null };
    calls = [];
    return taken;
  },
};
