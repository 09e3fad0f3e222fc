/**
 * A frame of the level view while the camera orbits the largest level the
 * rules allow, through the view's own frame loop and scene, against the bare
 * reference drawing the same blocks from the same camera, at a pixel ratio
 * of 1.5 and of 3. Every frame ends with a one-pixel read, which waits for
 * the GPU.
 *
 * Software WebGL draws each triangle on the processor, and this level is
 * some 180,000 boxes (millions of triangles a frame, the shadow pass
 * included): a frame takes tens of seconds on a busy machine, whatever the
 * canvas's size. So the scene is built and warmed up once (the first frames
 * compile the programs and upload the instances), and each step draws the
 * view and then the reference from the same camera, one after the other,
 * so that a change of load hits both sides alike. The page draws one side
 * a call; the runner keeps the time budget and reads the browser's
 * processor time around each call.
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

/** One frame of the view at the next step of the orbit, or of the reference from that camera. */
function draw(b: Bench, side: "view" | "reference"): { ms: number; triangles: number } {
  if (side === "view") {
    b.view.orbit = { yaw: (360 * (b.step % STEPS)) / STEPS, pitch: b.pitch };
    b.step++;
    b.loop.mark("camera");
  }
  // Counted over the whole frame: the view renders more than once in one (the outline pass).
  b.renderer.info.autoReset = false;
  b.renderer.info.reset();
  const t0 = performance.now();
  if (side === "view") b.loop.drawFrame();
  else b.renderer.render(b.reference, b.loop.camera);
  finishDrawing();
  return { ms: performance.now() - t0, triangles: b.renderer.info.render.triangles };
}

/** Builds the scene and the reference and draws each once, untimed but for the answer. */
function warmUp(): WarmUp {
  bench?.bare.dispose();
  bench?.loop.dispose();
  bench = setUp();
  const view = draw(bench, "view");
  const reference = draw(bench, "reference");
  return {
    viewMs: view.ms,
    referenceMs: reference.ms,
    blocks: bench.bare.mesh?.count ?? 0,
    triangles: { view: view.triangles, reference: reference.triangles },
  };
}

/** Draws at a pixel ratio from now on. */
function setRatio(ratio: number): string {
  const b = bench!;
  b.renderer.setPixelRatio(ratio);
  b.loop.resize(WIDTH, HEIGHT);
  return `orbiting the largest level at pixel ratio ${ratio} (${WIDTH} × ${HEIGHT} CSS pixels)`;
}

/** One timed frame of a side, in milliseconds. */
const frame = (side: "view" | "reference") => draw(bench!, side).ms;

const frameBench = { warmUp, setRatio, frame };

declare global {
  interface Window {
    __frameBench__: typeof frameBench;
  }
}
window.__frameBench__ = frameBench;
