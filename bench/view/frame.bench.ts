/**
 * A frame of the level view while the camera orbits the largest level the
 * rules allow, through the view's own frame loop and scene, against the bare
 * reference drawing the same blocks from the same camera, at a pixel ratio
 * of 1.5 and of 3. Every frame ends with a one-pixel read, which waits for
 * the GPU.
 *
 * Software WebGL draws each triangle on the processor, and this level is
 * some 180,000 boxes (about 15 million triangles a frame with the shadow
 * pass, the reference about 4 million): a frame takes tens of seconds on a
 * busy machine, whatever the canvas's size. So the scene is built and warmed
 * up once (the first frames compile the programs and upload the instances),
 * and each timed step draws the view and then the reference from the same
 * camera, one pair after the other, so that a change of load hits both
 * sides alike. Steps follow the orbit until a time budget is spent, at least
 * one; the count is answered with the times.
 */
import type { Scene } from "three";

import { BlockIndex } from "../../web/editor/document/public-api";
import { maximumLevel } from "../../web/testing/maximum-level";
import { frameCamera, newCameraView, type CameraView } from "../../web/view/camera";
import { FrameLoop, type FrameInputs } from "../../web/view/frame/frame-loop";
import { rootVariables } from "../../web/view/frame/theme-colors";
import { ViewScene } from "../../web/view/frame/view-scene";
import { BareReference } from "../../web/view/testing/bare-reference";
import { finishDrawing, startRenderer } from "../../web/view/testing/harness";

/**
 * The view's size in CSS pixels: at a ratio of 3 its drawing buffer is
 * 1920 × 1080. Both sides draw into the same buffer, so its size only
 * scales the pixel share of the work.
 */
const WIDTH = 640;
const HEIGHT = 360;
/** Camera steps of one orbit; timed steps go round it in order. */
const STEPS = 8;

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export interface FrameTiming {
  name: string;
  /** Median frame of the view. */
  ms: number;
  /** Median frame of the bare reference. */
  referenceMs: number;
  /** Median of each step's view frame over its reference frame. */
  stepRatio: number;
  /** Timed steps (each a view frame and a reference frame). */
  frames: number;
}

export interface WarmUp {
  /** The first frame of each side, which compiles and uploads. */
  viewMs: number;
  referenceMs: number;
  blocks: number;
  triangles: { view: number; reference: number };
}

interface Bench {
  renderer: ReturnType<typeof startRenderer>;
  loop: FrameLoop;
  view: CameraView;
  reference: Scene;
  bare: BareReference;
  pitch: number;
  step: number;
}

let bench: Bench | null = null;

function setUp(): Bench {
  const level = maximumLevel(false);
  const renderer = startRenderer();
  renderer.setPixelRatio(1.5);
  const area = { x: 0, y: 0, columns: level.size.columns, rows: level.size.rows };
  const scene = new ViewScene(renderer);
  const inputs: FrameInputs = {
    slabs: level.blocks,
    area,
    empty: level.empty,
    objects: level.objects,
    sun: level.sun ?? 12,
    fog: level.fog ?? 0,
    angle: level.camera ?? 50,
    shadows: true,
    waterEffect: true,
    guides: true,
    jumped: 0,
    theme: "light",
  };
  let view: CameraView | null = null;
  const loop = new FrameLoop({
    scene,
    camera: {
      place: (camera, frame) =>
        frameCamera(view!, camera, {
          ...frame,
          reducedMotion: true,
          started: true,
          planes: scene.planes,
        }).easing,
      angleChanged: () => {},
    },
    // Frames are drawn by the bench alone.
    clock: { now: () => performance.now(), frame: () => () => {}, after: () => () => {} },
    readVariable: rootVariables(document),
    reducedMotion: () => true,
    setDrawingSize: (w, h) => renderer.setSize(w, h, false),
  });
  loop.set(inputs);
  view = newCameraView(loop.model!.bounds);
  loop.start();
  loop.resize(WIDTH, HEIGHT);

  // The reference: the same blocks in one stock mesh, drawn through the view's camera.
  // A scene of three's own kind; the bench is bundled outside the web folder's packages.
  const reference = new (scene.scene.constructor as new () => Scene)();
  reference.add(scene.sun, scene.sun.target, scene.fill, scene.fill.target, scene.sky);
  const bare = new BareReference();
  bare.fill(reference, new BlockIndex(level.blocks).blocks, area);
  return { renderer, loop, view, reference, bare, pitch: inputs.angle, step: 0 };
}

/** The view's frame at the bench's next orbit step, then the reference's from that camera. */
function pair(b: Bench): { viewMs: number; referenceMs: number; triangles: [number, number] } {
  b.view.orbit = { yaw: (360 * (b.step % STEPS)) / STEPS, pitch: b.pitch };
  b.step++;
  // Counted over the whole frame: the view renders more than once in one (the outline pass).
  b.renderer.info.autoReset = false;
  b.renderer.info.reset();
  b.loop.mark("camera");
  let t0 = performance.now();
  b.loop.drawFrame();
  finishDrawing();
  const viewMs = performance.now() - t0;
  const viewTriangles = b.renderer.info.render.triangles;
  b.renderer.info.reset();
  t0 = performance.now();
  b.renderer.render(b.reference, b.loop.camera);
  finishDrawing();
  const referenceMs = performance.now() - t0;
  return { viewMs, referenceMs, triangles: [viewTriangles, b.renderer.info.render.triangles] };
}

/** Builds the scene and the reference and draws each once, untimed but for the answer. */
function warmUp(): WarmUp {
  bench?.bare.dispose();
  bench?.loop.dispose();
  bench = setUp();
  const first = pair(bench);
  return {
    viewMs: first.viewMs,
    referenceMs: first.referenceMs,
    blocks: bench.bare.mesh?.count ?? 0,
    triangles: { view: first.triangles[0], reference: first.triangles[1] },
  };
}

/** Timed steps at a pixel ratio until `budgetMs` is spent (at least one). */
function run(ratio: number, budgetMs: number): FrameTiming {
  const b = bench ?? (warmUp(), bench!);
  b.renderer.setPixelRatio(ratio);
  b.loop.resize(WIDTH, HEIGHT);
  const viewTimes: number[] = [];
  const referenceTimes: number[] = [];
  const ratios: number[] = [];
  const started = performance.now();
  do {
    const p = pair(b);
    viewTimes.push(p.viewMs);
    referenceTimes.push(p.referenceMs);
    ratios.push(p.viewMs / p.referenceMs);
  } while (performance.now() - started < budgetMs);
  return {
    name: `orbiting the largest level at pixel ratio ${ratio} (${WIDTH} × ${HEIGHT} CSS pixels)`,
    ms: median(viewTimes),
    referenceMs: median(referenceTimes),
    stepRatio: median(ratios),
    frames: viewTimes.length,
  };
}

const frameBench = { warmUp, run };

declare global {
  interface Window {
    __frameBench__: typeof frameBench;
  }
}
window.__frameBench__ = frameBench;
