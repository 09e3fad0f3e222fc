/**
 * The view's frame loop on the rendering test page: the view's own scene,
 * camera state and clock on the page's canvas, as the component puts them
 * together. The test counts the frames it draws and compares whole pictures
 * across a lost and restored context.
 */
import { frameCamera, newCameraView, type CameraView } from '../camera';
import { FrameLoop, windowClock, type FrameInputs } from '../frame/frame-loop';
import { rootVariables } from '../frame/theme-colors';
import { ViewScene } from '../frame/view-scene';
import { SIZE, startRenderer } from './harness';
import type { LevelSpec } from './level-scene';

/** Channel steps two pictures may differ by and still count as equal. */
const TOLERANCE = 2;

export interface Mounted {
  readonly loop: FrameLoop;
  readonly inputs: FrameInputs;
  readonly scene: ViewScene;
  readonly view: CameraView;
  readonly undo: () => void;
  frames: number;
  lost: number;
  restored: number;
}

let mounted: Mounted | null = null;

/** The level the loop draws now; other checks of the page build on it. */
export function mountedFrame(): Mounted {
  if (mounted === null) throw new Error('frame-checks: nothing is mounted');
  return mounted;
}

export function unmount(): void {
  if (mounted === null) return;
  mounted.undo();
  mounted.loop.dispose();
  mounted = null;
}

/**
 * Draws the level through the frame loop; `reduced` stands for the
 * reduced-motion preference (WebKitGTK can't emulate it).
 */
export function mount(
  level: LevelSpec,
  options: { reduced?: boolean; waterEffect?: boolean } = {},
) {
  unmount();
  const r = startRenderer();
  r.setPixelRatio(1);
  const scene = new ViewScene(r);
  const inputs: FrameInputs = {
    slabs: level.slabs,
    area: level.area,
    empty: level.empty,
    objects: level.objects ?? [],
    sun: 16.5,
    fog: 0,
    angle: 50,
    shadows: true,
    waterEffect: options.waterEffect ?? true,
    guides: true,
    jumped: 0,
    theme: 'light',
  };
  let view: CameraView | null = null;
  const reduced = () => options.reduced ?? false;
  const loop = new FrameLoop({
    scene,
    camera: {
      place: (camera, frame) =>
        frameCamera(view!, camera, {
          angle: frame.angle,
          bounds: frame.bounds,
          now: frame.now,
          reducedMotion: reduced(),
          started: true,
          size: frame.size,
          planes: scene.planes,
        }).easing,
      angleChanged: () => {},
    },
    clock: windowClock(window),
    readVariable: rootVariables(document),
    reducedMotion: reduced,
    setDrawingSize: (w, h) => r.setSize(w, h, false),
  });
  loop.set(inputs);
  view = newCameraView(loop.model!.bounds);
  const render = scene.render.bind(scene);
  scene.render = (camera, dark) => {
    m.frames++;
    render(camera, dark);
  };
  const canvas = r.domElement;
  const lost = (e: Event) => {
    e.preventDefault();
    m.lost++;
    loop.setLost(true);
  };
  const restored = () => {
    m.restored++;
    loop.setLost(false);
  };
  canvas.addEventListener('webglcontextlost', lost);
  canvas.addEventListener('webglcontextrestored', restored);
  const m: Mounted = {
    loop,
    inputs,
    scene,
    view,
    frames: 0,
    lost: 0,
    restored: 0,
    undo: () => {
      canvas.removeEventListener('webglcontextlost', lost);
      canvas.removeEventListener('webglcontextrestored', restored);
    },
  };
  mounted = m;
  loop.start();
  loop.resize(SIZE, SIZE);
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Resolves once the loop has drawn and no frame is pending. */
export async function settled(): Promise<void> {
  const m = mounted!;
  for (let i = 0; i < 200 && (m.frames === 0 || m.loop.frameRequested); i++) await pause(20);
}

/** The frames drawn in `ms` from now, once the loop has settled. */
async function framesIn(ms: number): Promise<number> {
  await settled();
  const before = mounted!.frames;
  await pause(ms);
  return mounted!.frames - before;
}

/** Draws a frame now and reads the whole drawing buffer. */
export function picture(): Uint8Array {
  const m = mounted!;
  m.loop.mark('camera');
  m.loop.drawFrame();
  const gl = startRenderer().getContext();
  const out = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
  gl.readPixels(
    0,
    0,
    gl.drawingBufferWidth,
    gl.drawingBufferHeight,
    gl.RGBA,
    gl.UNSIGNED_BYTE,
    out,
  );
  return out;
}

export function compare(
  a: Uint8Array,
  b: Uint8Array,
): { pixels: number; most: number; length: number } {
  let pixels = 0;
  let most = 0;
  for (let i = 0; i < Math.min(a.length, b.length); i += 4) {
    let worst = 0;
    for (let k = 0; k < 3; k++) worst = Math.max(worst, Math.abs(a[i + k] - b[i + k]));
    most = Math.max(most, worst);
    if (worst > TOLERANCE) pixels++;
  }
  return { pixels, most, length: a.length - b.length };
}

async function until(test: () => boolean): Promise<boolean> {
  for (let i = 0; i < 250 && !test(); i++) await pause(20);
  return test();
}

/**
 * Loses the context through `WEBGL_lose_context`, checks that frames do
 * nothing meanwhile, restores it and compares the picture with the one before.
 */
async function loseAndRestore() {
  const m = mounted!;
  await settled();
  const before = picture();
  const gl = startRenderer().getContext();
  const extension = gl.getExtension('WEBGL_lose_context');
  if (extension === null) return { extension: false };
  extension.loseContext();
  const lost = await until(() => m.lost > 0);
  const framesBefore = m.frames;
  m.loop.mark('lights');
  await pause(100);
  const framesWhileLost = m.frames - framesBefore;
  extension.restoreContext();
  const restored = await until(() => m.restored > 0);
  await settled();
  const after = picture();
  return { extension: true, lost, restored, framesWhileLost, ...compare(before, after) };
}

const frame = { mount, settled, framesIn, loseAndRestore, unmount };

declare global {
  interface Window {
    __frame__: typeof frame;
  }
}
window.__frame__ = frame;
