/**
 * The marks over the 3D scene against one frame of the bare reference in the
 * same renderer: a frame of the 99 × 99 × 10 level with its whole floor
 * selected (the scene, then the outline's mask, occluders, rows and band) at
 * 1100 × 800 CSS pixels and ratios 1.5 and 3, and the guide segments of an
 * object in the middle of the largest level. Every frame ends with a
 * one-pixel read, which waits for the GPU.
 */
import { BlockIndex } from "../../web/editor/document/public-api";
import type { LevelObject } from "../../web/levels/rules";
import { guideSegments, objectGuideBox } from "../../web/view/marks/guides";
import { OCCLUDER_LAYER, OutlinePass } from "../../web/view/marks/outline-pass";
import { placeObjects } from "../../web/view/meshes/objects";
import { sceneModel } from "../../web/view/meshes/scene-model";
import type { Vec3 } from "../../web/view/sun";
import { BareReference } from "../../web/view/testing/bare-reference";
import { finishDrawing, startRenderer } from "../../web/view/testing/harness";
import { LevelScene } from "../../web/view/testing/level-scene";
import { largest, tenLayers, type Timing } from "./scene.bench";

const SIDE = 99;
const area = { x: 0, y: 0, columns: SIDE, rows: SIDE };
const WIDTH = 1100;
const HEIGHT = 800;

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function aim(scene: LevelScene): void {
  const d = 1.3 * Math.hypot(SIDE, SIDE, 36);
  const c = [SIDE / 2 - 0.5, -(SIDE / 2 - 0.5), 0] as const;
  const a = (50 * Math.PI) / 180;
  scene.look(
    [c[0], c[1] - d * Math.cos(a), d * Math.sin(a)],
    [c[0], c[1], 0],
    WIDTH / HEIGHT,
  );
  scene.camera.far = 3 * d;
  scene.camera.updateProjectionMatrix();
}

/** One frame of the bare reference of the ten-layer level at a pixel ratio. */
function referenceFrame(ratio: number, runs: number): number {
  const renderer = startRenderer();
  renderer.setPixelRatio(ratio);
  renderer.setSize(WIDTH, HEIGHT, false);
  const scene = new LevelScene();
  scene.setLevel({ slabs: [], area, empty: "void" });
  scene.ground.visible = false;
  scene.setLight(16.5, 0);
  aim(scene);
  const bare = new BareReference();
  bare.fill(scene.scene, new BlockIndex(tenLayers()).blocks, area);
  const times: number[] = [];
  for (let run = -1; run < runs; run++) {
    const t0 = performance.now();
    renderer.render(scene.scene, scene.camera);
    finishDrawing();
    if (run >= 0) times.push(performance.now() - t0);
  }
  bare.dispose();
  scene.dispose();
  return median(times);
}

function selectedFloorFrame(ratio: number, runs: number): Timing {
  const renderer = startRenderer();
  renderer.setPixelRatio(ratio);
  renderer.setSize(WIDTH, HEIGHT, false);
  renderer.shadowMap.enabled = true;
  const scene = new LevelScene();
  scene.setLevel({ slabs: tenLayers(), area, empty: "void" });
  scene.blocks.mesh.layers.enable(OCCLUDER_LAYER);
  scene.setLight(16.5, 0);
  aim(scene);
  const model = scene.model!;
  const floor = Array.from({ length: SIDE * SIDE }, (_, i) => ({
    x: i % SIDE,
    y: Math.floor(i / SIDE),
  }));
  const pass = new OutlinePass();
  const set: number[] = [];
  const sceneMs: number[] = [];
  const outline: number[] = [];
  const total: number[] = [];
  for (let run = -1; run < runs; run++) {
    const t0 = performance.now();
    pass.set(
      {
        selected: {
          cells: floor,
          area,
          top: 0,
          solid: (x, y, t) => model.voxels.has(x, y, t),
        },
        hover: null,
      },
      scene.camera.position.toArray() as Vec3,
    );
    const t1 = performance.now();
    renderer.render(scene.scene, scene.camera);
    finishDrawing();
    const t2 = performance.now();
    pass.render(renderer, scene.scene, scene.camera, "#f2d16b", "#3b2c00");
    finishDrawing();
    const t3 = performance.now();
    if (run >= 0) {
      set.push(t1 - t0);
      sceneMs.push(t2 - t1);
      outline.push(t3 - t2);
      total.push(t3 - t1);
    }
  }
  pass.dispose();
  scene.dispose();
  renderer.setPixelRatio(1);
  return {
    name: `99 × 99 × 10 at ${WIDTH} × ${HEIGHT}, ratio ${ratio}: a frame with the whole floor selected`,
    ms: median(total),
    referenceMs: referenceFrame(ratio, runs),
    reference: "bare reference frame",
    split: {
      "outline set": median(set),
      scene: median(sceneMs),
      outline: median(outline),
    },
  };
}

function guidesOnLargest(runs: number): Timing {
  const model = sceneModel(largest(), area, "void");
  const object = {
    kind: "boulder",
    x: 49,
    y: 49,
    z: 37,
    facing: "north",
  } as LevelObject;
  const box = objectGuideBox(placeObjects([object], model)[0]);
  const level = { voxels: model.voxels, area, base: -1, water: null };
  const times: number[] = [];
  let segments = 0;
  for (let run = -1; run < runs; run++) {
    const t0 = performance.now();
    segments = guideSegments(box, level).length;
    if (run >= 0) times.push(performance.now() - t0);
  }
  return {
    name: `guideSegments for an object in the middle of the largest level (${segments} segments)`,
    ms: median(times),
    referenceMs: referenceFrame(1.5, runs),
    reference: "bare reference frame of 99 × 99 × 10 at ratio 1.5",
    split: {},
  };
}

function run(which: string): Timing[] {
  if (which === "guides") return [guidesOnLargest(5)];
  return [selectedFloorFrame(Number(which), 3)];
}

declare global {
  interface Window {
    __marksBench__: { run: typeof run };
  }
}
window.__marksBench__ = { run };
