import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PerspectiveCamera } from 'three';

import { project, type CameraController } from './camera';
import type { FrameLoop } from './frame/frame-loop';
import { ViewEditing, type EditingInputs } from './level-view-editing';
import type { LevelObject, Slab } from '../levels/rules';
import { spotOf } from '../editor/document/public-api';
import { spotKey } from './keys';
import type { MotionCell } from './frame/frame-motion';
import { sceneModel } from './meshes/scene-model';
import { NO_MOTION } from './motion/motion';

const area = { x: 0, y: 0, columns: 4, rows: 4 };
const slabs: Slab[] = [{ top: 0, rows: ['cccc', 'cccc', 'cccc', 'cccc'] }];

/** An editing over stand-ins: the inputs can be swapped as the editor would answer. */
function editing(
  objects: readonly LevelObject[] = [],
  over: { loop?: object; motion?: MotionCell } = {},
) {
  let inputs: EditingInputs = {
    slabs,
    area,
    empty: 'void',
    objects,
    pick: null,
    color: null,
    techColor: 'copper',
    beachColor: 'sand',
  };
  const said: string[] = [];
  const emitted: string[] = [];
  const events: [string, unknown][] = [];
  const menus: [number, number][] = [];
  let released = 0;
  const loop = {
    model: null,
    placedObjects: [],
    camera: new PerspectiveCamera(),
    drawnOnce: () => true,
    mark: () => {},
    invalidate: () => {},
    ...over.loop,
  } as unknown as FrameLoop;
  const controller = {
    pointerDown: () => true,
    cancelDrag: () => {},
  } as unknown as CameraController;
  const canvas = document.createElement('canvas');
  const host = document.createElement('div');
  host.append(canvas);
  const view = new ViewEditing({
    canvas,
    host,
    loop,
    controller,
    inputs: () => inputs,
    ready: () => true,
    size: () => ({ width: 100, height: 100 }),
    emit: (name, event) => {
      emitted.push(name);
      events.push([name, event]);
    },
    gesture: () => {},
    setPick: () => {},
    openMenu: (x, y) => menus.push([x, y]),
    speaker: { say: (text) => void said.push(text) },
    now: () => Date.now(),
    yaw: () => 0,
    freezeFit: () => {},
    releaseRipple: () => released++,
    motion: over.motion,
  });
  return {
    view,
    host,
    canvas,
    loop,
    said,
    emitted,
    events,
    menus,
    released: () => released,
    answer: (next: Partial<EditingInputs>) => {
      inputs = { ...inputs, ...next };
      view.inputsChanged();
    },
  };
}

describe('the texts of sent edits', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('should speak an edit once the editor hands back a changed level', () => {
    const { view, said, emitted, answer } = editing();
    view.send(
      'fillAt',
      { rect: { x: 0, y: 0, columns: 1, rows: 1 }, tile: 'cobblestone', top: 1 },
      { kind: 'text', text: 'filled' },
    );
    expect(emitted).toEqual(['fillAt']);
    answer({});
    expect(said).toEqual([]);
    answer({ slabs: [...slabs, { top: 1, rows: ['c   ', '    ', '    ', '    '] }] });
    expect(said).toEqual(['filled']);
  });

  it('should drop the text of an edit the editor refused, and not speak it at a later change', () => {
    const { view, said, answer } = editing();
    view.send(
      'fillAt',
      { rect: { x: 0, y: 0, columns: 1, rows: 1 }, tile: 'cobblestone', top: 1 },
      { kind: 'text', text: 'filled' },
    );
    vi.advanceTimersByTime(1000);
    answer({ slabs: [...slabs] });
    expect(said).toEqual([]);
    view.dispose();
  });
});

const HERO: LevelObject = { kind: 'warrior', x: 1, y: 2, z: 0, facing: 'west' };

/** An object button over the hero, as the view renders it, with a box the menu opens under. */
function heroButton(host: HTMLElement): HTMLButtonElement {
  const button = document.createElement('button');
  button.setAttribute('data-key', spotKey(spotOf(HERO)));
  button.setAttribute('data-spot', spotKey(spotOf(HERO)));
  button.getBoundingClientRect = () => ({ left: 10, top: 20, width: 30, height: 40 }) as DOMRect;
  host.append(button);
  return button;
}

describe('the item menu', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });

  it('should send the chosen action on the selection, its text waiting for the answer', () => {
    const { view, events, said, answer } = editing([HERO]);
    view.menuRemove();
    expect(events).toEqual([]);
    view.selectByButton({ kind: 'object', spot: spotOf(HERO) });
    view.menuTurn(-1);
    view.menuRecolor('cyan');
    view.menuReplace('marble');
    expect(events).toEqual([['turn', { cell: spotOf(HERO), by: -1 }]]);
    view.menuRemove();
    expect(events[1]).toEqual(['remove', spotOf(HERO)]);
    expect(view.selection().kind).toBe('none');
    expect(view.refocus()).toEqual({ kind: 'view' });
    expect(said).toEqual([]);
    answer({ objects: [] });
    expect(said.at(-1)).toMatch(/removed/i);
    view.dispose();
  });

  it('should replace a selected section with another look, and not with its own', () => {
    const { view, events } = editing();
    view.selectByButton({ kind: 'section', cell: { x: 0, y: 0 }, top: 0 });
    view.menuReplace('cobblestone');
    view.menuReplace('marble');
    expect(events).toEqual([['replaceBlocks', { cell: { x: 0, y: 0 }, top: 0, kind: 'marble' }]]);
    view.dispose();
  });

  it('should open from the context-menu key on a focused button, under it, and give the focus back on closing', () => {
    const { view, host, menus } = editing([HERO]);
    document.body.append(host);
    const button = heroButton(host);
    const canvas = host.querySelector('canvas')!;
    canvas.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    button.focus();
    // The mouse's, on the canvas, never opens it: its release does.
    const mouse = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    canvas.dispatchEvent(mouse);
    expect(mouse.defaultPrevented).toBe(true);
    expect(menus).toEqual([]);
    const key = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    button.dispatchEvent(key);
    expect(key.defaultPrevented).toBe(true);
    expect(view.selection()).toEqual({ kind: 'object', spot: spotOf(HERO) });
    expect(menus).toEqual([[25, 60]]);
    button.blur();
    view.menuClosed();
    expect(document.activeElement).toBe(button);
    view.dispose();
  });

  it('should send a focus left on the body to the selected button, and leave one that went elsewhere', () => {
    const { view, host } = editing([HERO]);
    document.body.append(host);
    const other = document.createElement('input');
    document.body.append(other);
    view.selectByButton({ kind: 'object', spot: spotOf(HERO) });
    other.focus();
    view.menuClosed();
    expect(view.refocus()).toBeNull();
    other.blur();
    view.menuClosed();
    expect(view.refocus()).toEqual({ kind: 'object', spot: spotOf(HERO) });
    view.dispose();
  });
});

describe('the undo ripple hold', () => {
  const key = (type: string, k: string) =>
    document.dispatchEvent(new KeyboardEvent(type, { key: k, bubbles: true }));

  it('should hold while Z, Y or the modifier is down, and let go when the last is up or the window blurs', () => {
    const { view, released } = editing();
    key('keydown', 'a');
    expect(view.rippleHeld()).toBe(false);
    key('keydown', 'Control');
    key('keydown', 'z');
    key('keyup', 'z');
    expect([view.rippleHeld(), released()]).toEqual([true, 0]);
    key('keyup', 'Control');
    expect([view.rippleHeld(), released()]).toEqual([false, 1]);
    // Shift lifted first: the Z goes up as z.
    key('keydown', 'Z');
    key('keyup', 'z');
    expect([view.rippleHeld(), released()]).toEqual([false, 2]);
    key('keyup', 'y');
    expect(released()).toBe(2);
    key('keydown', 'y');
    window.dispatchEvent(new Event('blur'));
    expect([view.rippleHeld(), released()]).toEqual([false, 3]);
    window.dispatchEvent(new Event('blur'));
    expect(released()).toBe(3);
    view.dispose();
  });
});

describe('what the pointer is over', () => {
  it('should follow a camera moved under a still pointer once the frame says so', () => {
    const camera = new PerspectiveCamera(35, 1, 0.2, 100);
    const look = (at: [number, number, number]) => {
      camera.position.set(1.5, -1.5, 10);
      camera.up.set(0, 1, 0);
      camera.lookAt(...at);
      camera.updateMatrixWorld();
    };
    look([1.5, -1.5, 0]);
    const e = editing([], { loop: { model: sceneModel(slabs, area, 'void'), camera } });
    e.canvas.dispatchEvent(new PointerEvent('pointermove', { clientX: 50, clientY: 50 }));
    expect(e.view.hover()).not.toBeNull();
    // Now looking at the sky: only the frame's camera version tells the editing.
    look([1.5, 100, 10]);
    e.view.cameraMoved(0);
    expect(e.view.hover()).not.toBeNull();
    e.view.cameraMoved(1);
    expect(e.view.hover()).toBeNull();
  });
});

describe('a stretch let go', () => {
  it('should keep its preview drawn while the motion holds it and the level is the one it was held over', () => {
    const motion: MotionCell = { current: NO_MOTION };
    const e = editing([], { motion, loop: { overlays: null } });
    const hold = {
      cell: { x: 0, y: 0 },
      top: 0,
      side: 'up' as const,
      by: 1,
      time: Date.now(),
      slabs,
    };
    motion.current = { ...NO_MOTION, stretchHold: hold };
    e.view.inputsChanged();
    expect(e.loop.overlays?.preview?.blocks).toHaveLength(16);
    e.answer({ slabs: [...slabs, { top: 1, rows: ['cccc', 'cccc', 'cccc', 'cccc'] }] });
    expect(e.loop.overlays?.preview).toBeNull();
  });
});

describe('frames asked for by the pointer', () => {
  /** An editing over a 4 × 4 floor seen from above, counting the frames it asks for. */
  function overFloor(over: Partial<EditingInputs> = {}, objects: readonly LevelObject[] = []) {
    const camera = new PerspectiveCamera(35, 1, 0.2, 100);
    camera.position.set(1.5, -1.5, 10);
    camera.up.set(0, 1, 0);
    camera.lookAt(1.5, -1.5, 0);
    camera.updateMatrixWorld();
    const asked: string[] = [];
    const e = editing(objects, {
      loop: {
        model: sceneModel(slabs, area, 'void'),
        camera,
        path: [],
        overlays: null,
        ghost: null,
        mark: (...parts: string[]) => asked.push(...parts),
        invalidate: () => asked.push('redraw'),
      },
    });
    if (over.pick !== undefined) {
      e.answer(over);
      e.view.pickChanged();
    }
    const move = (x: number, y: number) =>
      e.canvas.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y }));
    return { ...e, asked, move, camera };
  }

  it.each([
    ['nothing picked', null],
    ['a tile picked', 'cobblestone'],
    ['a hero picked', 'warrior'],
  ])('should ask for no frame for moves within one cell (%s)', (_name, pick) => {
    const e = overFloor({ pick });
    e.move(50, 50);
    expect(e.asked.length).toBeGreaterThan(0);
    e.asked.length = 0;
    for (let i = 1; i <= 5; i++) e.move(50 + i, 50);
    expect(e.asked).toEqual([]);
    // Another cell changes what is shown.
    e.move(95, 95);
    expect(e.asked.length).toBeGreaterThan(0);
  });

  it('should forget the pointer on a resize', () => {
    const e = overFloor();
    e.move(50, 50);
    expect(e.view.hover()).not.toBeNull();
    e.view.resized();
    expect(e.view.hover()).toBeNull();
  });

  it('should let go of Shift when the window loses the focus', () => {
    const e = overFloor({ pick: 'pull' }, [HERO]);
    const at = project(e.camera, [1.42, -2.42, 0], { width: 100, height: 100 });
    e.move(at.x, at.y);
    // Another hero stands there: only Shift replaces it.
    expect(e.view.cursor()).toBe('not-allowed');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift' }));
    expect(e.view.cursor()).toBe('crosshair');
    window.dispatchEvent(new FocusEvent('blur'));
    expect(e.view.cursor()).toBe('not-allowed');
    e.view.dispose();
  });
});
