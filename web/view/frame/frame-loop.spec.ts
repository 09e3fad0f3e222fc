import type { PerspectiveCamera } from 'three';

import type { LevelObject, Slab } from '../../levels/rules';
import { placeObjects } from '../meshes/objects';
import type { SceneModel } from '../meshes/scene-model';
import {
  FrameLoop,
  WATER_FRAME_MS,
  type FrameClock,
  type FrameInputs,
  type FrameScene,
  type OutlineFrame,
} from './frame-loop';
import { NO_MOTION, carryOffsetTo, dropBlocks, endCarry } from '../motion/motion';
import type { Vec3 } from '../sun';
import { MotionDriver, type MotionCell } from './frame-motion';
import { themeColor } from './theme-colors';

/** A clock whose frames and timers run only when the test says so. */
function manualClock() {
  let now = 1000;
  let frames: (() => void)[] = [];
  let timers: { at: number; run: () => void }[] = [];
  const clock: FrameClock = {
    now: () => now,
    frame: (run) => {
      frames.push(run);
      return () => (frames = frames.filter((f) => f !== run));
    },
    frameNow: (run) => run(),
    after: (ms, run) => {
      const timer = { at: now + ms, run };
      timers.push(timer);
      return () => (timers = timers.filter((t) => t !== timer));
    },
  };
  return {
    clock,
    get pendingFrames() {
      return frames.length;
    },
    get pendingTimers() {
      return timers.length;
    },
    /** Runs the pending frames. */
    flush() {
      const run = frames;
      frames = [];
      for (const f of run) f();
    },
    /** Moves time on, firing the timers that fall due, then runs the frames. */
    advance(ms: number) {
      now += ms;
      const due = timers.filter((t) => t.at <= now);
      timers = timers.filter((t) => t.at > now);
      for (const t of due) t.run();
      this.flush();
    },
  };
}

/** A scene that records each step it is asked for. */
function recordingScene() {
  const calls: string[] = [];
  /** Per block step: the level's drawn blocks and the carried ones (null for none). */
  const drawnBlocks: { level: SceneModel; carried: SceneModel | null }[] = [];
  const carriedAt: Vec3[] = [];
  /** Per object step: the spin in degrees of each object shown turned. */
  const spins: number[][] = [];
  let water = false;
  let rippleFrames = 0;
  const scene: FrameScene = {
    setTheme: (look) => calls.push(`theme ${look.background}`),
    setBlocks: (model, carried, effect) => {
      water = model.water !== null && effect;
      drawnBlocks.push({ level: model, carried });
      calls.push('blocks');
    },
    moveCarried: (offset) => carriedAt.push(offset),
    setObjects: (_objects, _model, shown) => {
      spins.push(shown ? [...shown.turns.values()] : []);
      calls.push('objects');
      return [];
    },
    setGhost: () => calls.push('ghost'),
    setBelts: (objects) => {
      calls.push('belts');
      return objects.some((o) => o.kind === 'current');
    },
    setOverlays: () => calls.push('overlays'),
    setLights: () => calls.push('lights'),
    setShadows: (on) => calls.push(`shadows ${on}`),
    setOutlines: () => calls.push('outlines'),
    setGuides: (target) =>
      calls.push(
        target === null
          ? 'guides none'
          : `guides ${target.box.min.join(',')} ${target.box.max.join(',')} skip ${target.skip.length}`,
      ),
    poseGuides: () => {},
    setAnimationTime: (s) => calls.push(`time ${s}`),
    get animatedWater() {
      return water;
    },
    render: () => calls.push('render'),
    ripple: () => {
      if (rippleFrames === 0) return false;
      rippleFrames--;
      return true;
    },
    startRipple: () => {
      calls.push('ripple');
      rippleFrames = 3;
    },
    releaseRipple: () => false,
    dispose: () => calls.push('dispose'),
  };
  return { scene, calls, drawnBlocks, carriedAt, spins };
}

const slabs: Slab[] = [{ top: 1, rows: ['cc', 'cc'] }];
const base: FrameInputs = {
  slabs,
  area: { x: 0, y: 0, columns: 2, rows: 2 },
  empty: 'void',
  objects: [],
  sun: 12,
  fog: 0,
  angle: 50,
  shadows: true,
  waterEffect: true,
  guides: true,
  jumped: 0,
  theme: 'light',
};

function setup(
  options: { reduced?: boolean; easeFrames?: number; inputs?: FrameInputs; motion?: boolean } = {},
) {
  const time = manualClock();
  const recorded = recordingScene();
  const { scene, calls } = recorded;
  const cell: MotionCell = { current: NO_MOTION };
  const reduced = () => options.reduced ?? false;
  const camera = {
    places: 0,
    angles: [] as number[],
    easeFrames: options.easeFrames ?? 0,
    still: false,
  };
  const sizes: [number, number][] = [];
  const loop = new FrameLoop({
    scene,
    camera: {
      place(c: PerspectiveCamera) {
        camera.places++;
        // Each placing moves the camera, unless it is told to stay.
        if (!camera.still) c.position.x += 1;
        const easing = camera.easeFrames > 0;
        if (easing) camera.easeFrames--;
        return easing;
      },
      angleChanged: (angle) => {
        camera.angles.push(angle);
        camera.easeFrames = 2;
      },
    },
    clock: time.clock,
    readVariable: () => '',
    reducedMotion: reduced,
    motion: options.motion ? new MotionDriver(cell, reduced) : undefined,
    setDrawingSize: (w, h) => sizes.push([w, h]),
  });
  loop.set(options.inputs ?? base);
  loop.start();
  loop.resize(400, 300);
  time.flush();
  calls.length = 0;
  recorded.drawnBlocks.length = 0;
  recorded.carriedAt.length = 0;
  recorded.spins.length = 0;
  camera.places = 0;
  return { ...recorded, loop, time, camera, sizes, cell };
}

/** The steps that built something, without the ones every frame runs. */
const built = (calls: string[]) => calls.filter((c) => !/^(outlines|guides|time|render)/.test(c));

describe('FrameLoop', () => {
  it('draws the first frame with every part once the size is known', () => {
    const time = manualClock();
    const { scene, calls } = recordingScene();
    const sizes: [number, number][] = [];
    const loop = new FrameLoop({
      scene,
      camera: {
        place: () => false,
        angleChanged: () => {},
      },
      clock: time.clock,
      readVariable: () => '',
      reducedMotion: () => false,
      setDrawingSize: (w, h) => sizes.push([w, h]),
    });
    loop.set(base);
    time.flush();
    expect(calls).toEqual([]);
    loop.start();
    loop.resize(640, 360);
    expect(time.pendingFrames).toBe(1);
    time.flush();
    expect(sizes).toEqual([[640, 360]]);
    expect(built(calls)).toEqual([
      'theme #f0f4f9',
      'blocks',
      'objects',
      'ghost',
      'belts',
      'overlays',
      'lights',
      'shadows true',
    ]);
    expect(calls.slice(-1)).toEqual(['render']);
    expect(loop.drawnOnce()).toBe(true);
    expect(loop.viewVersion()).toBe(1);
  });

  // The change table: what each change rebuilds in the next frame.
  const rows: [string, Partial<FrameInputs>, string[], number][] = [
    ['sun', { sun: 7.5 }, ['lights'], 0],
    ['fog', { fog: 40 }, ['lights'], 0],
    ['shadows', { shadows: false }, ['shadows false'], 0],
    ['water effect', { waterEffect: false }, ['blocks'], 0],
    ['guides', { guides: false }, [], 0],
    ['objects', { objects: [] as LevelObject[] }, ['objects', 'belts'], 1],
    ['empty', { empty: 'water' }, ['blocks', 'objects', 'belts', 'lights'], 1],
    // Nothing stands on the blocks: the objects stay as they were placed.
    ['slabs', { slabs: [...slabs] }, ['blocks', 'lights'], 1],
    // The area alone, the slabs kept: a level grown or cropped at its edge.
    ['area', { area: { ...base.area, columns: 3 } }, ['blocks', 'objects', 'belts', 'lights'], 1],
    ['theme', { theme: 'dark' }, ['theme #1e1f20', 'blocks', 'overlays'], 0],
  ];
  it.each(rows)('a change of %s rebuilds only its parts', (_name, change, expected, places) => {
    const { loop, time, calls, camera } = setup();
    loop.set({ ...base, ...change });
    time.flush();
    expect(built(calls)).toEqual(expected);
    expect(camera.places).toBe(places);
    expect(calls).toContain('render');
  });

  it('grows the view version only when the camera or the size really changed', () => {
    const { loop, time, camera } = setup();
    const first = loop.viewVersion();
    camera.still = true;
    loop.set({ ...base, objects: [] });
    time.flush();
    expect(camera.places).toBe(1);
    expect(loop.viewVersion()).toBe(first);
    loop.resize(320, 200);
    time.flush();
    expect(loop.viewVersion()).toBe(first + 1);
  });

  it('builds one scene model per slabs, area and empty look, by identity', () => {
    const { loop, time, calls } = setup();
    const first = loop.model;
    loop.set({ ...base, sun: 9, fog: 30, shadows: false, guides: false, theme: 'dark' });
    time.flush();
    expect(loop.model).toBe(first);
    loop.set({ ...base, empty: 'water' });
    time.flush();
    const water = loop.model;
    expect(water).not.toBe(first);
    expect(water!.water).not.toBe(null);
    calls.length = 0;
    loop.set({ ...base, empty: 'water', slabs: base.slabs, area: base.area });
    expect(time.pendingFrames).toBe(0);
    expect(loop.model).toBe(water);
    loop.set({ ...base, area: { ...base.area } });
    time.flush();
    expect(loop.model).not.toBe(water);
  });

  it('places the objects again after a change of blocks only when it moves one of them', () => {
    // A water level: a rock at the ground sinks unless a block holds it; the skip-stone
    // stands on its block, or without one on the rock below.
    const objects: LevelObject[] = [
      { kind: 'boulder', x: 0, y: 0, z: 0, facing: 'north' },
      { kind: 'boulder', x: 1, y: 1, z: 0, facing: 'north' },
      { kind: 'skip-stone', x: 1, y: 1, z: 1, facing: 'north' },
    ];
    const before: FrameInputs = { ...base, empty: 'water', objects };
    const cases: { what: string; slabs: Slab[]; placed: boolean }[] = [
      { what: 'the same blocks in another list', slabs: [...slabs], placed: false },
      { what: 'a block beside the objects', slabs: [{ top: 0, rows: ['.c', '..'] }, ...slabs], placed: false },
      { what: 'a block under the rock', slabs: [{ top: 0, rows: ['c.', '..'] }, ...slabs], placed: true },
      { what: 'the skip-stone’s block taken away', slabs: [{ top: 1, rows: ['cc', 'c.'] }], placed: true },
    ];
    for (const c of cases) {
      const { loop, time, calls } = setup({ inputs: before });
      const old = loop.model!;
      loop.set({ ...before, slabs: c.slabs });
      time.flush();
      expect(built(calls).includes('blocks'), c.what).toBe(true);
      expect(built(calls).includes('objects'), c.what).toBe(c.placed);
      // Kept only where a fresh placing would put every object where it stood.
      const moved = JSON.stringify(placeObjects(objects, loop.model!)) !== JSON.stringify(placeObjects(objects, old));
      expect(moved, c.what).toBe(c.placed);
    }
  });

  it('draws nothing for the same inputs, and one frame for ten changes', () => {
    const { loop, time, calls } = setup();
    loop.set({ ...base });
    expect(time.pendingFrames).toBe(0);
    for (let i = 1; i <= 10; i++) loop.set({ ...base, sun: 12 + i / 10 });
    expect(time.pendingFrames).toBe(1);
    time.flush();
    expect(calls.filter((c) => c === 'render')).toHaveLength(1);
    expect(calls.filter((c) => c === 'lights')).toHaveLength(1);
  });


  it('draws the pending frame at once on flush, and nothing more when its animation frame would have come', () => {
    const { loop, time, calls } = setup();
    loop.flush();
    expect(calls).toEqual([]);
    loop.set({ ...base, sun: 7 });
    loop.flush();
    expect(calls.filter((c) => c === 'render')).toHaveLength(1);
    expect(built(calls)).toEqual(['lights']);
    expect(time.pendingFrames).toBe(0);
    expect(loop.frameRequested).toBe(false);
    time.flush();
    expect(calls.filter((c) => c === 'render')).toHaveLength(1);
  });
  it('refits on a change of angle and keeps drawing while the camera eases', () => {
    const { loop, time, camera, calls } = setup();
    const before = loop.viewVersion();
    loop.set({ ...base, angle: 70 });
    expect(camera.angles).toEqual([70]);
    time.flush();
    time.flush();
    time.flush();
    time.flush();
    expect(camera.places).toBe(3);
    expect(calls.filter((c) => c === 'render')).toHaveLength(3);
    expect(loop.viewVersion()).toBe(before + 3);
    expect(time.pendingFrames).toBe(0);
  });

  it.each([
    [false, ['ripple'], 4],
    [true, [], 1],
  ])('jumped starts the ripple unless motion is reduced (%s)', (reduced, started, renders) => {
    const { loop, time, calls } = setup({ reduced });
    loop.set({ ...base, jumped: 1 });
    for (let i = 0; i < 6; i++) time.flush();
    expect(calls.filter((c) => c === 'ripple')).toEqual(started);
    expect(calls.filter((c) => c === 'render')).toHaveLength(renders);
    expect(loop.moving).toBe(false);
  });

  it('counts a running ripple as still moving, the water timer not', () => {
    const { loop, time } = setup();
    loop.set({ ...base, empty: 'water', jumped: 1 });
    time.flush();
    expect(loop.moving).toBe(true);
    for (let i = 0; i < 6; i++) time.flush();
    expect(loop.moving).toBe(false);
    // The water's next frame is due, yet nothing moves.
    time.advance(WATER_FRAME_MS);
    expect(loop.moving).toBe(false);
  });

  it('keeps animated water drawing every 33 ms, but not under reduced motion', () => {
    const water = { ...base, empty: 'water' as const };
    const moving = setup();
    moving.loop.set(water);
    moving.time.flush();
    moving.calls.length = 0;
    moving.time.advance(WATER_FRAME_MS - 1);
    expect(moving.calls).toEqual([]);
    moving.time.advance(1);
    expect(moving.calls.filter((c) => c === 'render')).toHaveLength(1);
    expect(moving.calls).toContain(`time ${(1000 + WATER_FRAME_MS) / 1000}`);
    moving.loop.set({ ...water, waterEffect: false });
    moving.time.advance(WATER_FRAME_MS);
    moving.calls.length = 0;
    moving.time.advance(5 * WATER_FRAME_MS);
    expect(moving.calls).toEqual([]);

    const still = setup({ reduced: true });
    still.loop.set(water);
    still.time.flush();
    expect(still.calls).toContain('time 0');
    expect(still.time.pendingTimers).toBe(0);
  });

  it('draws nothing while the context is lost and rebuilds everything on its return', () => {
    const { loop, time, calls, sizes } = setup();
    loop.setLost(true);
    loop.set({ ...base, sun: 5 });
    time.flush();
    expect(calls).toEqual([]);
    loop.drawFrame();
    expect(calls).toEqual([]);
    loop.setLost(false);
    time.flush();
    expect(built(calls)).toEqual([
      'theme #f0f4f9',
      'blocks',
      'objects',
      'ghost',
      'belts',
      'overlays',
      'lights',
      'shadows true',
    ]);
    expect(sizes.at(-1)).toEqual([400, 300]);
  });

  it('stops for good on dispose: the pending frame and water timer go, the scene is freed', () => {
    const { loop, time, calls } = setup();
    loop.set({ ...base, empty: 'water' });
    loop.dispose();
    expect(time.pendingFrames).toBe(0);
    loop.set({ ...base, sun: 1 });
    loop.drawFrame();
    time.advance(100);
    expect(calls).toEqual(['dispose']);
  });

  describe('with motion', () => {
    // A row of four blocks on a floor, moved one cell east as an arrow key or undo would.
    const floor = { top: 0, rows: ['cccccc'] };
    const west: FrameInputs = {
      ...base,
      slabs: [floor, { top: 1, rows: ['mmmm..'] }],
      area: { x: 0, y: 0, columns: 6, rows: 1 },
    };
    const east: FrameInputs = { ...west, slabs: [floor, { top: 1, rows: ['.mmmm.'] }] };
    const row = (m: SceneModel | null) =>
      m === null ? null : [0, 1, 2, 3, 4, 5].filter((x) => m.voxels.has(x, 0, 1));

    it('glides a moved row of blocks into place, asking for frames until it ends', () => {
      const { loop, time, drawnBlocks, carriedAt } = setup({ motion: true, inputs: west });
      loop.set(east);
      time.flush();
      // The level is drawn without the row; the row is drawn apart at its new cells, one cell back.
      expect(drawnBlocks.map((d) => [row(d.level), row(d.carried)])).toEqual([[[], [1, 2, 3, 4]]]);
      expect(drawnBlocks[0].level.voxels.has(5, 0, 0)).toBe(true);
      expect(carriedAt).toEqual([[-1, 0, 0]]);
      expect(time.pendingFrames).toBe(1);

      time.advance(60);
      expect(carriedAt).toHaveLength(2);
      const [x, y, z] = carriedAt[1];
      expect(x).toBeGreaterThan(-1);
      expect(x).toBeLessThan(0);
      expect([y, z]).toEqual([0, 0]);
      expect(drawnBlocks).toHaveLength(1);
      expect(time.pendingFrames).toBe(1);

      time.advance(60);
      // Ended: the whole level again, nothing apart, and no more frames.
      expect(drawnBlocks.map((d) => [row(d.level), row(d.carried)]).at(-1)).toEqual([
        [1, 2, 3, 4],
        null,
      ]);
      expect(carriedAt).toHaveLength(2);
      expect(time.pendingFrames).toBe(0);
      time.advance(100);
      expect(drawnBlocks).toHaveLength(2);
    });

    it('under reduced motion draws the row at its new place at once and asks for nothing more', () => {
      const { loop, time, drawnBlocks, carriedAt, cell } = setup({
        motion: true,
        reduced: true,
        inputs: west,
      });
      loop.set(east);
      expect(time.pendingFrames).toBe(1);
      time.flush();
      expect(drawnBlocks.map((d) => [row(d.level), row(d.carried)])).toEqual([
        [[1, 2, 3, 4], null],
      ]);
      expect(carriedAt).toEqual([]);
      expect(cell.current.blocks).toBe(null);
      expect(time.pendingFrames).toBe(0);
    });

    it('draws carried blocks apart, gliding to the carried offset, and the whole level once the carry ends', () => {
      const { loop, time, drawnBlocks, carriedAt, cell } = setup({ motion: true, inputs: west });
      const blocks = [0, 1, 2, 3].map((x) => ({ x, y: 0, top: 1, look: 'marble' as const }));
      cell.carrying = { blocks, objects: [], lifted: [], keep: false };
      cell.current = carryOffsetTo(cell.current, [2, 0, 0], time.clock.now(), false);
      loop.invalidate();
      time.flush();
      expect(drawnBlocks.map((d) => [row(d.level), row(d.carried)])).toEqual([[[], [0, 1, 2, 3]]]);
      expect(carriedAt).toEqual([[0, 0, 0]]);
      time.advance(60);
      expect(carriedAt[1][0]).toBeGreaterThan(0);
      expect(carriedAt[1][0]).toBeLessThan(2);
      time.advance(60);
      expect(carriedAt.at(-1)).toEqual([2, 0, 0]);
      // Still while carried at the same offset: no frame is asked for.
      expect(time.pendingFrames).toBe(0);
      cell.carrying = null;
      cell.current = endCarry(cell.current);
      loop.invalidate();
      time.flush();
      expect(drawnBlocks.map((d) => [row(d.level), row(d.carried)]).at(-1)).toEqual([
        [0, 1, 2, 3],
        null,
      ]);
    });

    it('spins a turned object back to its new facing, frame by frame, then draws it still', () => {
      const goblin: LevelObject = { kind: 'goblin', x: 0, y: 0, z: 1, facing: 'north' };
      const before = { ...west, objects: [goblin] };
      const { loop, time, spins } = setup({ motion: true, inputs: before });
      loop.set({ ...before, objects: [{ ...goblin, facing: 'west' }] });
      time.flush();
      // West is a quarter turn on from north: drawn turned back by all of it at the start.
      expect(spins).toEqual([[-90]]);
      time.advance(90);
      expect(spins[1][0]).toBeGreaterThan(-90);
      expect(spins[1][0]).toBeLessThan(0);
      time.advance(90);
      expect(spins.at(-1)).toEqual([]);
      expect(time.pendingFrames).toBe(0);
    });
  });
});

describe('FrameLoop outlines', () => {
  it('builds the guides from the ghost, else the selected, only when they or the level change', () => {
    const { loop, time, calls } = setup();
    const area = base.area;
    const section = {
      cells: [
        { x: 0, y: 0 },
        { x: 1, y: 0 },
      ],
      area,
      top: 1,
    };
    const ghost = { cells: [{ x: 1, y: 1 }], area, top: 2 };
    const guides = () => calls.filter((c) => c.startsWith('guides'));
    const steps: [string, () => void, string[]][] = [
      [
        'a selection',
        () => (loop.outlines = { selected: [section], hover: null }),
        ['guides -0.5,-0.5,0 1.5,0.5,1 skip 1'],
      ],
      ['the same frame again', () => loop.invalidate(), []],
      [
        'the same selection in a new record',
        () => (loop.outlines = { selected: [section], hover: null }),
        [],
      ],
      [
        'something else under the pointer',
        () => (loop.outlines = { selected: [section], hover: ghost }),
        [],
      ],
      [
        'a ghost over it',
        () => (loop.outlines = { selected: [section], hover: ghost, ghost }),
        ['guides 0.5,-1.5,1 1.5,-0.5,2 skip 1'],
      ],
      ['the sun', () => loop.set({ ...base, sun: 8 }), []],
      [
        'other slabs',
        () => loop.set({ ...base, sun: 8, slabs: [...slabs] }),
        ['guides 0.5,-1.5,1 1.5,-0.5,2 skip 1'],
      ],
      [
        'guides off',
        () => loop.set({ ...base, sun: 8, slabs: [...slabs], guides: false }),
        ['guides none'],
      ],
      [
        'a new ghost while off',
        () => (loop.outlines = { selected: null, hover: section, ghost: section }),
        [],
      ],
      [
        'guides on',
        () => loop.set({ ...base, sun: 8, slabs: [...slabs], guides: true }),
        ['guides -0.5,-0.5,0 1.5,0.5,1 skip 1'],
      ],
      ['nothing', () => (loop.outlines = { selected: null, hover: null }), ['guides none']],
      ['other slabs without a target', () => loop.set({ ...base, slabs: [...slabs] }), []],
    ];
    for (const [step, change, expected] of steps) {
      calls.length = 0;
      change();
      loop.invalidate();
      time.flush();
      expect(guides(), step).toEqual(expected);
    }
  });

  it('takes the outline targets from outlinesAt with what the frame drew, and hands them to the scene', () => {
    const { loop, time, scene } = setup();
    const outlined: unknown[] = [];
    scene.setOutlines = (targets) => void outlined.push(targets);
    const frames: OutlineFrame[] = [];
    const targets = { selected: [], hover: null };
    loop.outlinesAt = (frame) => {
      frames.push(frame);
      return targets;
    };
    loop.invalidate();
    time.flush();
    const { x, y, z } = loop.camera.position;
    expect(frames).toEqual([
      {
        placed: [],
        shown: null,
        drawn: loop.model,
        carried: null,
        carriedOffset: null,
        ring: null,
        camera: [x, y, z],
      },
    ]);
    expect(outlined).toEqual([targets]);
    expect(loop.outlines).toBe(targets);
  });

  it('hands the outlines the ring of a dropped section with the blocks it settles on', () => {
    const { loop, time, cell } = setup({ motion: true });
    const frames: OutlineFrame[] = [];
    loop.outlinesAt = (frame) => {
      frames.push(frame);
      return { selected: null, hover: null };
    };
    // The left column, two blocks, dropped one column east and waiting for the level.
    cell.current = dropBlocks(
      NO_MOTION,
      {
        blocks: [0, 1].map((y) => ({ x: 1, y, top: 1, look: 'cobblestone' as const })),
        from: [0, 1].map((y) => ({ x: 0, y, top: 1 })),
        by: { x: 1, y: 0, z: 0 },
        origin: base.area,
        ring: { cells: [0, 1].map((y) => ({ x: 1, y })), top: 1 },
      },
      base,
      time.clock.now(),
      false,
    );
    loop.invalidate();
    time.flush();
    const frame = frames.at(-1)!;
    expect(frame.ring).toEqual({ cells: [0, 1].map((y) => ({ x: 1, y })), top: 1 });
    expect(frame.carried!.voxels.has(1, 1, 1)).toBe(true);
    expect(frame.carriedOffset).toEqual([0, 0, 0]);
    // Once it has run out, no ring is left.
    time.advance(500);
    expect(frames.at(-1)!.ring).toBeNull();
  });
});

describe('themeColor', () => {
  it.each([
    [' #123abc ', 'light', '#123abc'],
    ['#ABCDEF', 'dark', '#abcdef'],
    ['rgb(1, 2, 3)', 'light', '#f0f4f9'],
    ['', 'dark', '#1e1f20'],
  ] as const)('reads %j in %s as %s', (value, theme, expected) => {
    expect(themeColor('background', theme, () => value)).toBe(expected);
  });
});
