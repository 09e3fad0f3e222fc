import { describe, expect, it } from 'vitest';
import type { Draft } from '../../editor/document/public-api';
import { moveSectionBy, turnObjectBy } from '../../editor/edits/public-api';
import type { LevelObject } from '../../levels/rules';
import { blocksChanged, objectsChanged } from './changes';
import { carryOffsetTo, dropBlocks, holdRegion } from './drops';
import { motionFrame } from './frame';
import { NO_MOTION, type LevelInputs } from './motion-state';
import { motionShown } from './shown';

const boulder = (x: number, y: number, z = 0): LevelObject => ({
  kind: 'boulder',
  x,
  y,
  z,
  facing: 'north',
});
const hero: LevelObject = { kind: 'warrior', x: 5, y: 0, z: 0, facing: 'north' };

const level: Draft = {
  name: 'm',
  area: { x: 0, y: 0, columns: 6, rows: 3 },
  empty: 'void',
  sun: 12,
  fog: 0,
  camera: 50,
  fill: 'cobblestone',
  slabs: [
    { top: 0, rows: ['cccccc', 'cccccc', 'cccccc'] },
    { top: 1, rows: ['TT    ', '      ', '      '] },
  ],
  objects: [boulder(0, 0, 1), hero],
};
const inputsOf = (d: Draft): LevelInputs => ({ slabs: d.slabs, objects: d.objects, area: d.area });

describe('blocksChanged', () => {
  const moved = moveSectionBy(level, { x: 0, y: 0 }, 1, { x: 2, y: 1 });
  const change = { before: inputsOf(moved), after: inputsOf(level) };

  it('should glide an undone section move back from where it is to its old place in 120 ms', () => {
    const m = blocksChanged(NO_MOTION, change, 0, false);
    const shown = motionShown(m, change.after, 0);
    expect(shown.blocks!.apart.map((b) => `${b.x},${b.y}`)).toEqual(['0,0', '1,0']);
    // At the start they are drawn where they were: two columns east, one row south.
    expect(shown.blocks!.offset).toEqual([2, -1, 0]);
    // The boulder that stood on the section glides with it.
    expect(shown.objectOffsets.get(level.objects[0])).toEqual([2, -1, 0]);
    expect(shown.objectOffsets.has(hero)).toBe(false);
    const mid = motionShown(m, change.after, 60).blocks!.offset;
    expect(mid[0]).toBeGreaterThan(0);
    expect(mid[0]).toBeLessThan(2);
    const end = motionFrame(m, change.after, 120, false);
    expect(end.ended).toBe(true);
    expect(end.motion.blocks).toBeNull();
  });

  it('should go on from where the same blocks are shown when moved again mid-glide', () => {
    const east = moveSectionBy(level, { x: 0, y: 0 }, 1, { x: 1, y: 0 });
    const further = moveSectionBy(east, { x: 1, y: 0 }, 1, { x: 1, y: 0 });
    const first = blocksChanged(
      NO_MOTION,
      { before: inputsOf(level), after: inputsOf(east) },
      0,
      false,
    );
    const shownAt60 = motionShown(first, inputsOf(east), 60).blocks!.offset[0];
    const second = blocksChanged(
      first,
      { before: inputsOf(east), after: inputsOf(further) },
      60,
      false,
    );
    expect(motionShown(second, inputsOf(further), 60).blocks!.offset[0]).toBeCloseTo(shownAt60 - 1);
  });

  it('should leave a dropped section to glide into place itself when its edit lands', () => {
    const blocks = [
      { x: 2, y: 1, top: 1, look: 'tech' as const },
      { x: 3, y: 1, top: 1, look: 'tech' as const },
    ];
    const from = blocks.map((b) => ({ x: b.x - 2, y: b.y - 1, top: 1 }));
    const dropped = dropBlocks(
      carryOffsetTo(NO_MOTION, [2, -1, 0], 0, false),
      { blocks, from, by: { x: 2, y: 1, z: 0 }, origin: level.area },
      inputsOf(level),
      200,
      false,
    );
    const landing = { before: inputsOf(level), after: inputsOf(moved) };
    expect(blocksChanged(dropped, landing, 210, false)).toBe(dropped);
    const landed = motionFrame(dropped, landing.after, 210, false).motion;
    expect(blocksChanged(landed, landing, 210, false)).toBe(landed);
  });

  it.each([
    ['under reduced motion', NO_MOTION, true],
    [
      'while a moved region is held',
      holdRegion(
        NO_MOTION,
        { rect: level.area, z: 1, by: { x: 1, y: 0 } },
        inputsOf(level),
        0,
        false,
      ),
      false,
    ],
  ])('should start nothing %s', (_, motion, reduced) => {
    expect(blocksChanged(motion, change, 0, reduced).blocks).toBeNull();
  });
});

describe('objectsChanged', () => {
  it('should glide a group that moved together, from minus the shift', () => {
    const before = { ...inputsOf(level), objects: [boulder(2, 2), boulder(3, 2), hero] };
    const after = { ...before, objects: [boulder(3, 1), boulder(4, 1), hero] };
    const m = objectsChanged(NO_MOTION, { before, after }, 0, false);
    const shown = motionShown(m, after, 0);
    expect(shown.objectOffsets.get(after.objects[0])).toEqual([-1, -1, 0]);
    expect(shown.objectOffsets.get(after.objects[1])).toEqual([-1, -1, 0]);
    expect(shown.objectOffsets.has(hero)).toBe(false);
  });

  it('should settle a single object that moved, gliding from its old place', () => {
    const before = inputsOf(level);
    const after = { ...before, objects: [boulder(0, 0, 1), { ...hero, x: 3 }] };
    let m = objectsChanged(NO_MOTION, { before, after }, 0, false);
    m = motionFrame(m, after, 0, false).motion;
    expect(motionShown(m, after, 0).objectOffsets.get(after.objects[1])).toEqual([2, 0, 0]);
  });

  it('should spin a turned object, and do nothing under reduced motion', () => {
    const turned = turnObjectBy(level, { x: 5, y: 0, z: 0, layer: 'standing' }, 1);
    const change = { before: inputsOf(level), after: inputsOf(turned) };
    const m = objectsChanged(NO_MOTION, change, 0, false);
    const spun = turned.objects.find((o) => o.kind === 'warrior')!;
    expect(motionShown(m, change.after, 0).objectTurns.get(spun)).toBe(90);
    expect(objectsChanged(NO_MOTION, change, 0, true)).toBe(NO_MOTION);
  });
});
