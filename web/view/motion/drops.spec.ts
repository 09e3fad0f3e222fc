import { describe, expect, it } from 'vitest';
import type { SectionBlock } from '../../editor/edits/public-api';
import type { LevelObject, Slab } from '../../levels/rules';
import {
  carryOffsetTo,
  dropBlocks,
  dropObject,
  holdCopies,
  holdRegion,
  liftTo,
  liftedOffset,
} from './drops';
import { motionFrame } from './frame';
import { NO_MOTION, catchingUp, sending, type LevelInputs, type Motion } from './motion-state';
import { motionShown } from './shown';

const area = { x: 0, y: 0, columns: 6, rows: 2 };
const before: Slab[] = [
  { top: 0, rows: ['cccccc', 'cccccc'] },
  { top: 1, rows: ['TT    ', '      '] },
];
const after: Slab[] = [before[0], { top: 1, rows: ['   TT ', '      '] }];
const hero: LevelObject = { kind: 'warrior', x: 0, y: 1, z: 0, facing: 'north' };
const inputs: LevelInputs = { slabs: before, objects: [hero], area };
const landed: LevelInputs = { ...inputs, slabs: after };

const section: SectionBlock[] = [
  { x: 0, y: 0, top: 1, look: 'tech' },
  { x: 1, y: 0, top: 1, look: 'tech' },
];
const by = { x: 3, y: 0, z: 0 };
const drop = {
  blocks: section.map((b) => ({ ...b, x: b.x + 3 })),
  from: section,
  by,
  origin: { x: 0, y: 0 },
};

/** The motion after each frame at the given times, the inputs at each. */
function frames(motion: Motion, steps: [number, LevelInputs][], reduced = false) {
  const out: { at: number; m: Motion; ended: boolean; running: boolean }[] = [];
  for (const [at, given] of steps) {
    const f = motionFrame(motion, given, at, reduced);
    motion = f.motion;
    out.push({ at, m: motion, ended: f.ended, running: f.running });
  }
  return out;
}

/** A section carried three columns east; its glide has ended by time 200, where it drops. */
function carriedAndDropped(reduced = false) {
  let m = carryOffsetTo(NO_MOTION, [3, 0, 0], 0, reduced);
  m = sending(m, inputs, 200);
  return dropBlocks(m, drop, inputs, 200, reduced);
}

describe('dropping blocks', () => {
  it('should show a refused drop at the drop place until 480 ms, then back at the start', () => {
    const [at300, at679, at680] = frames(carriedAndDropped(), [
      [300, inputs],
      [679, inputs],
      [680, inputs],
    ]);
    for (const { m } of [at300, at679]) {
      const shown = motionShown(m, inputs, 0).blocks!;
      // Drawn at the new places with no offset: where they were dropped; the old places left out.
      expect(shown.apart.map((b) => b.x)).toEqual([3, 4]);
      expect(shown.offset).toEqual([0, 0, 0]);
      expect(shown.hidden).toEqual(section);
    }
    expect(at679.running).toBe(true);
    expect(at680.ended).toBe(true);
    expect(motionShown(at680.m, inputs, 680).blocks).toBeNull();
  });

  it('should glide from where they were shown into place once the edit lands', () => {
    // Dropped 40 ms into the carry's glide: shown short of the target.
    let m = carryOffsetTo(NO_MOTION, [3, 0, 0], 0, false);
    m = dropBlocks(m, drop, inputs, 40, false);
    const shownAtDrop = motionShown(m, inputs, 40).blocks!.offset;
    expect(shownAtDrop[0]).toBeLessThan(0);
    const [wait, land, mid, end] = frames(m, [
      [100, inputs],
      [150, landed],
      [210, landed],
      [270, landed],
    ]);
    expect(motionShown(wait.m, inputs, 100).blocks!.offset).toEqual(shownAtDrop);
    expect(motionShown(land.m, landed, 150).blocks!.offset).toEqual(shownAtDrop);
    expect(motionShown(land.m, landed, 150).blocks!.hidden.map((b) => b.x)).toEqual([3, 4]);
    const x = motionShown(mid.m, landed, 210).blocks!.offset[0];
    expect(x).toBeGreaterThan(shownAtDrop[0]);
    expect(x).toBeLessThan(0);
    expect(mid.running).toBe(true);
    // 120 ms after landing the glide is over and the level draws the blocks itself.
    expect(end.ended).toBe(true);
    expect(end.m.blocks).toBeNull();
  });

  it('should glide a zero vector straight back without waiting', () => {
    let m = carryOffsetTo(NO_MOTION, [0.6, 0, 0], 0, false);
    m = dropBlocks(m, { ...drop, blocks: section, by: { x: 0, y: 0, z: 0 } }, inputs, 200, false);
    expect(motionShown(m, inputs, 200).blocks!.offset[0]).toBeCloseTo(0.6);
    const [, end] = frames(m, [
      [250, inputs],
      [320, inputs],
    ]);
    expect(end.m.blocks).toBeNull();
  });

  it('should jump under reduced motion', () => {
    const m = carriedAndDropped(true);
    expect(m.blocks).toBeNull();
    expect(m.carried).toBeNull();
    // While carrying the offset is the target at once.
    const carried = carryOffsetTo(NO_MOTION, [3, 0, 0], 0, true);
    expect(motionShown(carried, inputs, 0).carried).toEqual([3, 0, 0]);
    // A carry under way stays shown at its target through the frames.
    const [frame] = frames(carryOffsetTo(NO_MOTION, [1, 0, 0], 0, false), [[10, inputs]], true);
    expect(motionShown(frame.m, inputs, 10).carried).toEqual([1, 0, 0]);
    // Only the sent record waits, and it ends with the inputs.
    const [wait, land] = frames(
      m,
      [
        [210, inputs],
        [220, landed],
      ],
      true,
    );
    expect(wait.running).toBe(true);
    expect(land.running).toBe(false);
  });
});

describe('dropping an object', () => {
  const to = { x: 2, y: 1, z: 0, layer: 'standing' as const };
  const moved: LevelInputs = { ...inputs, objects: [{ ...hero, x: 2 }] };
  const lifted = () => {
    let m = liftTo(NO_MOTION, [2, 0, 0], 0, false);
    expect(liftedOffset(m, 60)![0]).toBeGreaterThan(1);
    m = sending(m, inputs, 200);
    return dropObject(m, hero, to, area, 200, false);
  };

  it('should show a refused drop at the drop place until 480 ms, then back at the start', () => {
    const [at300, at680] = frames(lifted(), [
      [300, inputs],
      [680, inputs],
    ]);
    expect(motionShown(at300.m, inputs, 300).objectOffsets.get(hero)).toEqual([2, 0, 0]);
    expect(at680.ended).toBe(true);
    expect(motionShown(at680.m, inputs, 680).objectOffsets.size).toBe(0);
  });

  it('should glide from the drop place once the input holds it there', () => {
    // Dropped halfway through the lift's glide: the landed object glides the rest.
    let m = liftTo(NO_MOTION, [2, 0, 0], 0, false);
    m = dropObject(m, hero, to, area, 30, false);
    const [land, end] = frames(m, [
      [100, moved],
      [220, moved],
    ]);
    const offset = motionShown(land.m, moved, 100).objectOffsets.get(moved.objects[0])!;
    expect(offset[0]).toBeLessThan(0);
    expect(offset[0]).toBeGreaterThan(-2);
    expect(end.ended).toBe(true);
  });

  it('should hold copies until the objects input changes', () => {
    const copy = { ...hero, x: 4 };
    const m = holdCopies(NO_MOTION, [copy], inputs, 0, false);
    expect(motionShown(m, inputs, 0).extraObjects).toEqual([copy]);
    const [held, gone] = frames(m, [
      [100, inputs],
      [110, moved],
    ]);
    expect(held.m.copyHold).not.toBeNull();
    expect(gone.m.copyHold).toBeNull();
    expect(holdCopies(NO_MOTION, [copy], inputs, 0, true).copyHold).toBeNull();
  });

  it('should hold a moved region until the blocks change or 480 ms pass', () => {
    const m = holdRegion(NO_MOTION, { rect: area, z: 1, by: { x: 1, y: 0 } }, inputs, 0, false);
    const [, at480] = frames(m, [
      [479, inputs],
      [480, inputs],
    ]);
    expect(at480.ended).toBe(true);
    const [changed] = frames(m, [[10, landed]]);
    expect(changed.m.regionHold).toBeNull();
  });
});

describe('catchingUp', () => {
  it('should hold while both inputs are the very values sent, for at most 480 ms', () => {
    const m = sending(NO_MOTION, inputs, 0);
    expect(catchingUp(m, inputs, 479)).toBe(true);
    expect(catchingUp(m, inputs, 480)).toBe(false);
    expect(catchingUp(m, { ...inputs, objects: [...inputs.objects] }, 10)).toBe(false);
    expect(catchingUp(NO_MOTION, inputs, 0)).toBe(false);
  });
});
