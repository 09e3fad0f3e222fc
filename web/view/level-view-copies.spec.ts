import { describe, expect, it } from 'vitest';
import { PerspectiveCamera } from 'three';

import type { LevelObject, Slab } from '../levels/rules';
import { project } from './camera';
import type { MotionCell } from './frame/frame-motion';
import type { Selection, Speech, ViewOutput } from './keys';
import { ViewCopies } from './level-view-copies';
import { NO_MOTION } from './motion/motion';
import { castRay, standingRules, toolLevel } from './pointer';

const area = { x: 0, y: 0, columns: 4, rows: 4 };
const slabs: Slab[] = [{ top: 0, rows: ['cccc', 'cccc', 'cccc', 'cccc'] }];
const hero: LevelObject = { kind: 'warrior', x: 1, y: 1, z: 0, facing: 'west' };
const inputs = { slabs, area, empty: 'void' as const, objects: [hero] };
const size = { width: 100, height: 100 };

/** A camera straight above the middle of the floor. */
function topCamera(): PerspectiveCamera {
  const camera = new PerspectiveCamera(35, 1, 0.2, 100);
  camera.position.set(1.5, -1.5, 20);
  camera.lookAt(1.5, -1.5, 0);
  camera.updateMatrixWorld();
  return camera;
}

/** A copy carry over a 4 × 4 floor seen straight from above, with what it sends and emits recorded. */
function copies(levelInputs = inputs) {
  const camera = topCamera();
  const canvas = document.createElement('canvas');
  canvas.getBoundingClientRect = () => ({ left: 0, top: 0, width: 100, height: 100 }) as DOMRect;
  const level = toolLevel(levelInputs);
  const motion: MotionCell = { current: NO_MOTION };
  const sent: [ViewOutput, Speech][] = [];
  const selected: Selection[] = [];
  const gestures: boolean[] = [];
  const frozen: boolean[] = [];
  const view = new ViewCopies({
    canvas,
    camera: () => camera,
    size: () => size,
    context: () => ({
      draft: level.draft,
      rules: standingRules(level.standing),
      forward: [0, 0, -1],
    }),
    ray: (point) => castRay(camera, point, size),
    inputs: () => levelInputs,
    motion,
    now: () => 1000,
    reducedMotion: () => false,
    send: (output, speech) => sent.push([output, speech]),
    select: (selection) => selected.push(selection),
    gesture: (on) => gestures.push(on),
    freezeFit: (on) => frozen.push(on),
  });
  return { view, level, motion, sent, selected, gestures, frozen };
}

const heroSelected: Selection = { kind: 'object', spot: { x: 1, y: 1, z: 0, layer: 'standing' } };
/** The canvas point over a cell's centre at height 0. */
const over = (x: number, y: number) => project(topCamera(), [x, -y, 0], size);

describe('ViewCopies', () => {
  it('should start off the view on the source, follow the pointer, and put the copy down there', () => {
    const { view, level, motion, sent, selected, gestures, frozen } = copies();
    expect(view.start(level.draft, heroSelected, null, null)).toBe(true);
    expect([view.carrying, gestures, frozen]).toEqual([true, [true], [true]]);
    expect(motion.copying?.objects).toEqual([hero]);
    const at = over(3, 2);
    view.follow({ page: at, point: at });
    expect(motion.current.lifted?.to).toEqual([2, -1, 0]);
    view.putDown();
    const copy = { ...hero, x: 3, y: 2 };
    const spot = { x: 3, y: 2, z: 0, layer: 'standing' };
    expect(sent).toEqual([
      [
        { name: 'duplicate', event: copy },
        { kind: 'object', spot },
      ],
    ]);
    expect(selected).toEqual([{ kind: 'object', spot }]);
    // Drawn at once while the editor adds it; nothing is carried any more.
    expect(motion.current.copyHold?.copies).toEqual([copy]);
    expect([motion.current.lifted, motion.copying]).toEqual([null, null]);
    expect([view.carrying, gestures, frozen]).toEqual([false, [true, false], [true, false]]);
  });

  it('should add nothing when put down on its source, and drop without an edit', () => {
    const { view, level, motion, sent, selected, gestures } = copies();
    view.start(level.draft, heroSelected, null, null);
    view.putDown();
    expect([sent, selected, gestures]).toEqual([[], [], [true, false]]);
    expect(view.start(level.draft, heroSelected, null, over(2, 2))).toBe(true);
    expect(view.start(level.draft, heroSelected, null, null)).toBe(false);
    view.drop();
    expect([sent, view.carrying, motion.current.lifted, motion.copying]).toEqual([
      [],
      false,
      null,
      null,
    ]);
  });

  it('should start nothing for nothing selected or a cells selection', () => {
    const { view, level, gestures } = copies();
    expect(view.start(level.draft, { kind: 'none' }, null, null)).toBe(false);
    const cells: Selection = {
      kind: 'cells',
      anchor: { x: 0, y: 0 },
      corner: { x: 1, y: 1 },
      z: 0,
    };
    expect(view.start(level.draft, cells, null, null)).toBe(false);
    expect(gestures).toEqual([]);
  });

  it('should mark a refused place red as a plain carry does: an object on the level, blocks with the carried ones', () => {
    const other: LevelObject = { kind: 'warrior', x: 3, y: 2, z: 0, facing: 'north' };
    const { view, level } = copies({ ...inputs, objects: [hero, other] });
    view.start(level.draft, heroSelected, null, over(1, 1));
    const refused = over(3, 2);
    view.follow({ page: refused, point: refused });
    expect([view.refused, view.marks]).toEqual([
      true,
      { level: [{ x: 3, y: 2, top: 0 }], carried: [] },
    ]);
    const open = over(2, 2);
    view.follow({ page: open, point: open });
    expect([view.refused, view.marks]).toEqual([false, { level: [], carried: [] }]);
    view.drop();

    // The floor's copy moved over the floor: its blocks that meet it are marked.
    const floor: Selection = { kind: 'section', cell: { x: 0, y: 0 }, top: 0 };
    view.start(level.draft, floor, null, over(1, 1));
    const east = over(2, 1);
    view.follow({ page: east, point: east });
    expect(view.refused).toBe(true);
    expect(view.marks.level).toEqual([]);
    // Marked at the copied blocks' own cells, which the carried group moves.
    const { carried } = view.marks;
    expect(carried.length).toBeGreaterThan(0);
    for (const m of carried)
      expect([m.top, m.x >= 0 && m.x < 4 && m.y >= 0 && m.y < 4]).toEqual([0, true]);
    view.drop();
    expect(view.marks).toEqual({ level: [], carried: [] });
  });
});
