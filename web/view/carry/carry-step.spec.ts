import { describe, expect, it } from 'vitest';
import type { Vec3 } from '../sun';
import { objectCarry, regionCarry, sectionCarry, stretchDrag } from './carry-start';
import { carryState, followCarry, startDrag } from './carry-step';
import type { Ray } from './drag-plane';
import { ctx, down, hero, level } from '../testing/carry-level';

/** Level from the south at a height, toward the north. */
const levelRay = (x: number, z: number): Ray => ({ origin: [x, -10, z], direction: [0, 1, 0] });
const page = (x: number) => ({ x, y: 0 });

describe('followCarry', () => {
  const start = () =>
    objectCarry(startDrag(1, page(0), down(0, 0), 0, 'none', { x: 0, y: 0 }), hero);

  it('should take a hero across a wall it cannot stand in, keeping its last standing cell', () => {
    let step = followCarry(start(), page(20), down(1, 0.2), ctx);
    expect(step).toMatchObject({ blocked: false, marks: [], shown: [1, 0, 0] });
    step = followCarry(step.carry, page(40), down(2, 0), ctx);
    // Onto the wall's top.
    expect(step).toMatchObject({ blocked: false, shown: [2, 0, 1] });
    step = followCarry(step.carry, page(100), down(5, 0), ctx);
    // The quarry column is too tall to stand on: refused and marked, shown there at the floor.
    expect(step).toMatchObject({
      blocked: true,
      marks: [{ x: 5, y: 0, top: 0 }],
      shown: [5, 0, 0],
    });
    expect(step.carry.kind === 'object' && step.carry.lastValid).toMatchObject({
      x: 2,
      y: 0,
      z: 1,
    });
  });

  it('should keep the last offset when the ray looks above the horizon, and stay home within 4 pixels', () => {
    const moved = followCarry(start(), page(20), down(1, 0), ctx).carry;
    const above = { origin: [0, -5, 5], direction: [0, 1, 0.5] } as const satisfies Ray;
    expect(followCarry(moved, page(30), above, ctx).shown).toEqual([1, 0, 0]);
    expect(followCarry(start(), page(3), down(4, 0), ctx).shown).toEqual([0, 0, 0]);
  });

  it('should raise a section by its z handle along the vertical plane, stopping at top 36', () => {
    const drag = startDrag(
      1,
      page(0),
      levelRay(2, 1),
      1,
      'z',
      { x: 2, y: 0 },
      { x: 2, y: 0 },
      ctx.forward,
    );
    const section = sectionCarry(drag, level, { x: 2, y: 0 }, 1);
    expect(followCarry(section, page(-40), levelRay(2, 3.4), ctx).shown).toEqual([0, 0, 2]);
    expect(followCarry(section, page(-300), levelRay(2, 60), ctx).shown).toEqual([0, 0, 35]);
  });

  it('should show a blocked section where it is dragged with its collisions marked', () => {
    const drag = startDrag(1, page(0), down(2, 0), 1, 'none', { x: 2, y: 0 });
    const section = sectionCarry(drag, level, { x: 2, y: 0 }, 1);
    const step = followCarry(section, page(30), down(4, 0), ctx);
    expect(step.blocked).toBe(true);
    expect(step.shown).toEqual([2, 0, 0]);
    // The carried block that would land in the quarry, marked on the carried group.
    expect(step.marks).toEqual([{ x: 3, y: 0, top: 1 }]);
  });

  it('should show a region unmoved while the hero blocks its target', () => {
    const rect = { x: 2, y: 0, columns: 2, rows: 1 };
    const drag = startDrag(1, page(0), down(2, 0), 1, 'none', { x: 2, y: 0 });
    const region = regionCarry(drag, rect, { x: 2, y: 0 });
    expect(followCarry(region, page(30), down(2, -1), ctx)).toMatchObject({
      blocked: false,
      shown: [0, -1, 0],
    });
    expect(followCarry(region, page(30), down(0, 0), ctx)).toMatchObject({
      marks: [{ x: 0, y: 0, top: 1 }],
      blocked: true,
      shown: [0, 0, 0],
    });
  });

  it('should keep the last unblocked stretch', () => {
    const cells = [
      { x: 2, y: 0 },
      { x: 3, y: 0 },
    ];
    const drag = startDrag(1, page(0), down(3.5, 0), 1, 'none', { x: 3.5, y: 0 });
    let step = followCarry(
      stretchDrag(drag, cells[0], 1, cells, 'east'),
      page(20),
      down(4.6, 0),
      ctx,
    );
    expect(step.blocked).toBe(false);
    step = followCarry(step.carry, page(40), down(5.6, 0), ctx);
    expect(step.blocked).toBe(true);
    expect(step.carry.kind === 'stretch' && step.carry.lastValid).toBe(1);
  });
});

describe('carryState', () => {
  it('should answer the start unmoved and valid', () => {
    const carry = objectCarry(startDrag(1, page(0), null, 0, 'none', { x: 0, y: 0 }), hero);
    expect(carryState(carry, ctx)).toMatchObject({ blocked: false, shown: [0, 0, 0] as Vec3 });
  });
});
