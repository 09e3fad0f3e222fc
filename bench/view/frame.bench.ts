/**
 * A frame of the level view while the camera orbits the largest level the
 * rules allow, through the view's own frame loop and scene, against the bare
 * reference drawing the same blocks from the same camera, at a pixel ratio
 * of 1.5 and of 3. Every frame ends with a one-pixel read, which waits for
 * the GPU.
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

/** The view's size in CSS pixels. */
const WIDTH = 960;
const HEIGHT = 540;
/** Camera steps of one orbit, and orbits timed after one to warm up: software WebGL takes seconds a frame here. */
const STEPS = 8;
const ORBITS = 1;

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export interface FrameTiming {
  name: string;
  ms: number;
  referenceMs: number;
}

function run(ratio: number): FrameTiming {
  const level = maximumLevel(false);
  const renderer = startRenderer();
  renderer.setPixelRatio(ratio);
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

  const pitch = inputs.angle;
  const at = (step: number) => ({ yaw: (360 * step) / STEPS, pitch });
  const viewTimes: number[] = [];
  for (let orbit = 0; orbit <= ORBITS; orbit++)
    for (let step = 0; step < STEPS; step++) {
      view.orbit = at(step);
      loop.mark("camera");
      const t0 = performance.now();
      loop.drawFrame();
      finishDrawing();
      if (orbit > 0) viewTimes.push(performance.now() - t0);
    }

  // The reference: the same blocks in one stock mesh, drawn through the view's camera at each step.
  // A scene of three's own kind; the bench is bundled outside the web folder's packages.
  const reference = new (scene.scene.constructor as new () => Scene)();
  reference.add(scene.sun, scene.sun.target, scene.fill, scene.fill.target, scene.sky);
  const bare = new BareReference();
  bare.fill(reference, new BlockIndex(level.blocks).blocks, area);
  const referenceTimes: number[] = [];
  for (let orbit = 0; orbit <= ORBITS; orbit++)
    for (let step = 0; step < STEPS; step++) {
      view.orbit = at(step);
      frameCamera(view, loop.camera, {
        angle: pitch,
        bounds: loop.model!.bounds,
        now: performance.now(),
        reducedMotion: true,
        started: true,
        size: { width: WIDTH, height: HEIGHT },
      });
      const t0 = performance.now();
      renderer.render(reference, loop.camera);
      finishDrawing();
      if (orbit > 0) referenceTimes.push(performance.now() - t0);
    }
  bare.dispose();
  loop.dispose();
  return {
    name: `orbiting the largest level at pixel ratio ${ratio}`,
    ms: median(viewTimes),
    referenceMs: median(referenceTimes),
  };
}

const bench = { run };

declare global {
  interface Window {
    __frameBench__: typeof bench;
  }
}
window.__frameBench__ = bench;
