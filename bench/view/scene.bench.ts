/**
 * The 3D scene against the bare reference (one stock instanced box mesh) on
 * the same blocks, in the same renderer with the same lights and shadow map:
 * building a level, drawing a frame, and an edit of one block to the next
 * frame. Every timing ends with a one-pixel read, which waits for the GPU.
 */
import type { Slab } from "../../web/levels/rules";
import { BlockIndex } from "../../web/editor/document/public-api";
import { seededRandom } from "../../web/testing/level-corpus";
import { BareReference } from "../../web/view/testing/bare-reference";
import { finishDrawing, startRenderer } from "../../web/view/testing/harness";
import { LevelScene, type LevelSpec } from "../../web/view/testing/level-scene";

const SIDE = 99;
const WALLS = "HCTJQ"; // planter, cathedral, tech, temple, quarry
const EVERY_LOOK = "HCTSREUBKYJQcmpstgw";

/** A full floor and, on about half the cells of tops 1 to 9, one of the five wall looks. */
export function tenLayers(): Slab[] {
  const random = seededRandom(24);
  const slabs: Slab[] = [
    { top: 0, rows: Array.from({ length: SIDE }, () => "c".repeat(SIDE)) },
  ];
  for (let top = 1; top <= 9; top++) {
    const rows: string[] = [];
    for (let y = 0; y < SIDE; y++) {
      let row = "";
      for (let x = 0; x < SIDE; x++)
        row +=
          random() < 0.5 ? WALLS[Math.floor(random() * WALLS.length)] : " ";
      rows.push(row);
    }
    slabs.push({ top, rows });
  }
  return slabs;
}

/** Every cell of tops 0 to 36. */
export function largest(): Slab[] {
  return Array.from({ length: 37 }, (_, top) => ({
    top,
    rows: Array.from({ length: SIDE }, (_, y) =>
      Array.from(
        { length: SIDE },
        (_, x) => EVERY_LOOK[(x + y + top) % EVERY_LOOK.length],
      ).join(""),
    ),
  }));
}

/** The slabs with the block at (x, y, top) taken out. */
function without(slabs: Slab[], x: number, y: number, top: number): Slab[] {
  return slabs.map((s) =>
    s.top !== top
      ? s
      : {
          top,
          rows: s.rows.map((r, ry) =>
            ry !== y ? r : r.slice(0, x) + " " + r.slice(x + 1),
          ),
        },
  );
}

/** The slabs with a block added at (x, y, top). */
function withBlock(
  slabs: Slab[],
  x: number,
  y: number,
  top: number,
  code: string,
): Slab[] {
  if (!slabs.some((s) => s.top === top))
    return [
      ...slabs,
      {
        top,
        rows: Array.from({ length: SIDE }, (_, ry) =>
          ry === y ? " ".repeat(x) + code : "",
        ),
      },
    ];
  return slabs.map((s) =>
    s.top !== top
      ? s
      : {
          top,
          rows: s.rows.map((r, ry) =>
            ry !== y ? r : r.slice(0, x) + code + r.slice(x + 1),
          ),
        },
  );
}

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export interface Timing {
  name: string;
  ms: number;
  referenceMs: number;
  reference: string;
  /** Milliseconds of each step of the scene's side. */
  split: Record<string, number>;
}

const area = { x: 0, y: 0, columns: SIDE, rows: SIDE };

function aim(scene: LevelScene): void {
  // From the south at 50°, far enough to see the whole level.
  const d = 1.3 * Math.hypot(SIDE, SIDE, 36);
  const c = [SIDE / 2 - 0.5, -(SIDE / 2 - 0.5), 0] as const;
  const a = (50 * Math.PI) / 180;
  scene.look(
    [c[0], c[1] - d * Math.cos(a), d * Math.sin(a)],
    [c[0], c[1], 0],
    16 / 9,
  );
  scene.camera.far = 3 * d;
  scene.camera.updateProjectionMatrix();
}

function benchLevel(
  name: string,
  slabs: Slab[],
  before: Slab[],
  runs: number,
  warmUp: boolean,
): Timing[] {
  const renderer = startRenderer();
  renderer.setSize(1280, 720, false);
  renderer.shadowMap.enabled = true;
  const level: LevelSpec = { slabs, area, empty: "void" };
  const draw = (scene: LevelScene) => {
    renderer.render(scene.scene, scene.camera);
    finishDrawing();
  };
  const clock = () => performance.now();

  // The reference draws in a scene of the same lights, without ground or lines.
  const referenceScene = () => {
    const scene = new LevelScene();
    scene.setLevel({ slabs: [], area, empty: "void" });
    scene.ground.visible = false;
    aim(scene);
    scene.model = null;
    return scene;
  };

  const build = {
    model: [] as number[],
    instances: [] as number[],
    lines: [] as number[],
    drawing: [] as number[],
    total: [] as number[],
  };
  const buildReference: number[] = [];
  const frame: number[] = [];
  const frameReference: number[] = [];
  const edit = {
    model: [] as number[],
    instances: [] as number[],
    lines: [] as number[],
    drawing: [] as number[],
    total: [] as number[],
  };
  const editReference: number[] = [];
  for (let run = warmUp ? -1 : 0; run < runs; run++) {
    const keep = run >= 0;
    {
      const scene = new LevelScene();
      const t0 = clock();
      const times = scene.setLevel(level);
      scene.setLight(16.5, 0);
      aim(scene);
      const t1 = clock();
      draw(scene);
      const t2 = clock();
      if (keep) {
        build.model.push(times.model);
        build.instances.push(times.instances);
        build.lines.push(times.lines);
        build.drawing.push(t2 - t1);
        build.total.push(t2 - t0);
      }
      const f0 = clock();
      draw(scene);
      if (keep) frame.push(clock() - f0);
      scene.setLevel({ ...level, slabs: before });
      draw(scene);
      const e0 = clock();
      const editTimes = scene.setLevel(level);
      const e1 = clock();
      draw(scene);
      const e2 = clock();
      if (keep) {
        edit.model.push(editTimes.model);
        edit.instances.push(editTimes.instances);
        edit.lines.push(editTimes.lines);
        edit.drawing.push(e2 - e1);
        edit.total.push(e2 - e0);
      }
      scene.dispose();
    }
    {
      const scene = referenceScene();
      scene.setLight(16.5, 0);
      const bare = new BareReference();
      const t0 = clock();
      bare.fill(scene.scene, new BlockIndex(slabs).blocks, area);
      draw(scene);
      if (keep) buildReference.push(clock() - t0);
      const f0 = clock();
      draw(scene);
      if (keep) frameReference.push(clock() - f0);
      bare.fill(scene.scene, new BlockIndex(before).blocks, area);
      draw(scene);
      const e0 = clock();
      bare.fill(scene.scene, new BlockIndex(slabs).blocks, area);
      draw(scene);
      if (keep) editReference.push(clock() - e0);
      bare.dispose();
      scene.dispose();
    }
  }
  const split = (parts: Record<string, number[]>) =>
    Object.fromEntries(
      Object.entries(parts)
        .filter(([k]) => k !== "total")
        .map(([k, v]) => [k, median(v)]),
    );
  const blocks = new BlockIndex(slabs).size;
  return [
    {
      name: `${name} (${blocks} blocks): build to the first frame`,
      ms: median(build.total),
      referenceMs: median(buildReference),
      reference: "bare reference built",
      split: split(build),
    },
    {
      name: `${name}: one frame`,
      ms: median(frame),
      referenceMs: median(frameReference),
      reference: "bare reference frame",
      split: {},
    },
    {
      name: `${name}: one block added to the next frame`,
      ms: median(edit.total),
      referenceMs: median(editReference),
      reference: "bare reference refilled",
      split: split(edit),
    },
  ];
}

/** One of the two levels: "ten" or "largest", which runs after "ten" has compiled every program. */
function run(which: string): Timing[] {
  if (which === "ten") {
    const ten = tenLayers();
    return benchLevel(
      "99 × 99 × 10",
      withBlock(ten, 40, 40, 10, "T"),
      ten,
      3,
      true,
    );
  }
  const big = largest();
  // One round: a software renderer takes tens of seconds per frame of it.
  return benchLevel(
    "the largest level",
    big,
    without(big, 40, 40, 36),
    1,
    false,
  );
}

declare global {
  interface Window {
    __viewBench__: { run: typeof run };
  }
}
window.__viewBench__ = { run };
