/**
 * The capture of the view's own frame on the rendering test page: the frame
 * loop, scene and camera state as the component puts them together, behind
 * the very target the component hands the capture. The on-screen camera is
 * orbited, panned and zoomed first; the picture ignores all of it, and the
 * screen shows the same view again afterwards.
 */
import { BoxGeometry, Mesh, MeshBasicMaterial, Vector2 } from 'three';

import { captureView } from '../capture';
import { viewCaptureTarget, type ViewCaptureParts } from '../capture-target';
import { NO_MOTION } from '../motion/motion';
import { decode, meanAt } from './capture-checks';
import { compare, mount, mountedFrame, picture, settled, unmount } from './frame-checks';
import { startRenderer } from './harness';

const COLUMNS = 6;
const ROWS = 6;
const RATIO = 2;

/** A plain floor with a red slab over its north half and a blue one over its south half. */
function mountHalves(): () => void {
  mount(
    {
      slabs: [{ top: 0, rows: Array.from({ length: ROWS }, () => 'c'.repeat(COLUMNS)) }],
      area: { x: 0, y: 0, columns: COLUMNS, rows: ROWS },
      empty: 'void',
    },
    { reduced: true, waterEffect: false },
  );
  const { scene } = mountedFrame();
  const middle = [(COLUMNS - 1) / 2, -(ROWS - 1) / 2];
  const half = (color: number, dy: number) => {
    const mesh = new Mesh(
      new BoxGeometry(COLUMNS, ROWS / 2, 0.2),
      new MeshBasicMaterial({ color }),
    );
    mesh.position.set(middle[0], middle[1] + dy, 0.1);
    scene.scene.add(mesh);
    return mesh;
  };
  const halves = [half(0xff0000, ROWS / 4), half(0x0000ff, -ROWS / 4)];
  return () => {
    for (const mesh of halves) {
      mesh.removeFromParent();
      mesh.geometry.dispose();
      mesh.material.dispose();
    }
  };
}

/** The parts the component hands over, for the mounted frame; `gesture` stands for a held pointer. */
function parts(gesture = false): ViewCaptureParts {
  const m = mountedFrame();
  return {
    renderer: () => startRenderer(),
    scene: () => m.scene,
    loop: () => m.loop,
    started: () => true,
    destroyed: () => false,
    problem: () => false,
    gesture: () => gesture,
    motion: { current: NO_MOTION },
    inputs: () => m.inputs,
    angle: () => m.inputs.angle,
    now: () => performance.now(),
  };
}

/** What must be as it was once the capture is over. */
function viewState() {
  const m = mountedFrame();
  const r = startRenderer();
  const size = r.getSize(new Vector2());
  const round = (v: { toArray(): number[] }) => v.toArray().map((x) => Math.round(x * 1000) / 1000);
  return {
    ratio: r.getPixelRatio(),
    size: [size.x, size.y],
    buffer: [r.domElement.width, r.domElement.height],
    marks: m.scene.marks.map((o) => o.visible),
    camera: [...round(m.loop.camera.position), ...round(m.loop.camera.quaternion)],
    base: [...round(m.scene.planes.base.position), ...round(m.scene.planes.base.scale)],
  };
}

/**
 * Orbits, pans and zooms the on-screen camera, captures, and answers the
 * picture's size and colours north and south of the level's middle, the
 * view's state before, when the PNG arrived and after the next frame, and
 * how far the screen's picture moved.
 */
async function orbitedCheck() {
  const removeHalves = mountHalves();
  try {
    const m = mountedFrame();
    const r = startRenderer();
    r.setPixelRatio(RATIO);
    m.view.orbit = { yaw: 70, pitch: 30 };
    m.view.pan = [1, 1];
    m.view.zoomSteps = 8;
    m.view.dirty = true;
    m.loop.mark('size', 'camera');
    await settled();
    const screen = picture();
    const before = viewState();

    // The ground under the picture's camera, as it lies when the picture is drawn.
    let atRender: number[] | null = null;
    const render = r.render;
    r.render = (scene, camera) => {
      if (camera !== m.loop.camera) atRender ??= viewState().base;
      render.call(r, scene, camera);
    };
    let atBlob: ReturnType<typeof viewState> | null = null;
    const canvas = r.domElement;
    const toBlob = canvas.toBlob;
    canvas.toBlob = (done, type, quality) =>
      toBlob.call(
        canvas,
        (blob) => {
          atBlob ??= viewState();
          done(blob);
        },
        type,
        quality,
      );
    const blob = await captureView(viewCaptureTarget(parts())).finally(() => {
      canvas.toBlob = toBlob;
      r.render = render;
    });
    const atOnce = viewState();
    await settled();
    const after = viewState();
    const moved = compare(screen, picture());

    const shot = await decode(blob);
    if (blob === null || shot === null) return { failed: 'the capture answered null' };
    return {
      type: blob.type,
      width: shot.width,
      height: shot.height,
      north: meanAt(shot, 0.5, 0.4),
      south: meanAt(shot, 0.5, 0.6),
      before,
      groundAtRender: atRender,
      atBlob,
      atOnce: {
        ratio: atOnce.ratio,
        size: atOnce.size,
        buffer: atOnce.buffer,
        marks: atOnce.marks,
      },
      after,
      moved,
    };
  } finally {
    removeHalves();
    unmount();
  }
}

/** A capture while a pointer gesture runs: its answer and the frames it drew. */
async function gestureCheck() {
  const removeHalves = mountHalves();
  try {
    await settled();
    const m = mountedFrame();
    const frames = m.frames;
    const answer = await captureView(viewCaptureTarget(parts(true)));
    return { answer, frames: m.frames - frames };
  } finally {
    removeHalves();
    unmount();
  }
}

/**
 * A capture of a level with animated water while nothing else runs: the
 * frames the capture itself drew (the water's own timer keeps drawing
 * meanwhile, and is not waited for), and whether it answered a picture.
 */
async function waterCheck() {
  mount({
    slabs: [{ top: 0, rows: ['      ', ' ccc  ', ' ccc  ', '      '] }],
    area: { x: 0, y: 0, columns: 6, rows: 4 },
    empty: 'water',
  });
  try {
    const m = mountedFrame();
    for (let i = 0; i < 200 && m.frames < 2; i++) await new Promise((r) => setTimeout(r, 20));
    const target = viewCaptureTarget(parts());
    let frames = 0;
    const counted = Object.create(target, {
      drawFrame: {
        value: () => {
          frames++;
          target.drawFrame();
        },
      },
    });
    const blob = await captureView(counted);
    return { picture: blob !== null, frames, animated: m.loop.frameRequested || m.frames > 1 };
  } finally {
    unmount();
  }
}

const viewCapture = { orbitedCheck, gestureCheck, waterCheck };

declare global {
  interface Window {
    __viewCapture__: typeof viewCapture;
  }
}
window.__viewCapture__ = viewCapture;
