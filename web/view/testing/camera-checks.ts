/**
 * The camera controller mounted on the rendering test page's canvas, with a
 * level drawn on demand the way the view does: a change asks for one
 * animation frame, which places the camera and draws. The test drives it
 * with a real mouse and compares whole pictures.
 */
import { CameraController, frameCamera, newCameraView, type CameraView } from '../camera';
import { SIZE, startRenderer } from './harness';
import { LevelScene, type LevelSpec } from './level-scene';

/** Channel steps two pictures may differ by and still count as equal. */
const TOLERANCE = 2;

interface Mounted {
  readonly scene: LevelScene;
  readonly view: CameraView;
  readonly host: HTMLElement;
  readonly controller: CameraController;
  readonly angle: number;
  pending: number;
  frames: number;
  reference: Uint8Array | null;
}

let mounted: Mounted | null = null;

function context(m: Mounted) {
  return {
    angle: m.angle,
    bounds: m.scene.model!.bounds,
    now: performance.now(),
    reducedMotion: matchMedia('(prefers-reduced-motion: reduce)').matches,
    started: true,
  };
}

function size(m: Mounted) {
  return { width: m.host.clientWidth, height: m.host.clientHeight };
}

function draw(m: Mounted): void {
  const r = startRenderer();
  const { easing } = frameCamera(m.view, m.scene.camera, {
    ...context(m),
    size: size(m),
    planes: { base: m.scene.ground, water: m.scene.water },
  });
  r.render(m.scene.scene, m.scene.camera);
  m.frames++;
  if (easing) request(m);
}

function request(m: Mounted): void {
  if (m.pending !== 0) return;
  m.pending = requestAnimationFrame(() => {
    m.pending = 0;
    draw(m);
  });
}

/** Draws now and reads the whole drawing buffer before it is handed on. */
function picture(m: Mounted): Uint8Array {
  draw(m);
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

function unmount(): void {
  if (mounted === null) return;
  if (mounted.pending !== 0) cancelAnimationFrame(mounted.pending);
  mounted.controller.dispose();
  mounted.scene.dispose();
  mounted = null;
}

/** Puts the canvas in a host at the page's top left and the level on it, fitted at `angle`. */
function mount(level: LevelSpec, angle = 50): { width: number; height: number } {
  unmount();
  const r = startRenderer();
  const canvas = r.domElement;
  let host = document.getElementById('camera-host');
  if (host === null) {
    host = document.createElement('div');
    host.id = 'camera-host';
    host.tabIndex = 0;
    host.style.cssText = `position:fixed;left:0;top:0;width:${SIZE}px;height:${SIZE}px`;
    // The view suppresses the context menu; so does this page.
    host.addEventListener('contextmenu', (e) => e.preventDefault());
    document.body.prepend(host);
  }
  host.append(canvas);
  const scene = new LevelScene();
  scene.setLevel(level);
  scene.setLight(16.5, 0);
  scene.setWaterEffect(false);
  scene.setShadows(r, true);
  const view = newCameraView(scene.model!.bounds);
  const m: Mounted = {
    scene,
    view,
    host,
    angle,
    pending: 0,
    frames: 0,
    reference: null,
    // The hooks run only once events come, after `m` is made.
    controller: new CameraController(canvas, host, {
      view,
      context: () => context(m),
      camera: () => scene.camera,
      size: () => size(m),
      canDrag: () => true,
      changed: () => request(m),
    }),
  };
  mounted = m;
  draw(m);
  return size(m);
}

/** Keeps the picture drawn now as the one to compare with. */
function remember(): void {
  mounted!.reference = picture(mounted!);
}

/** How many pixels differ from the remembered picture beyond the tolerance, and by how much at most. */
function differences(): { pixels: number; most: number } {
  const m = mounted!;
  const now = picture(m);
  const ref = m.reference!;
  let pixels = 0;
  let most = 0;
  for (let i = 0; i < now.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 3; k++) worst = Math.max(worst, Math.abs(now[i + k] - ref[i + k]));
    most = Math.max(most, worst);
    if (worst > TOLERANCE) pixels++;
  }
  return { pixels, most };
}

/** Resolves once no frame is pending and the camera doesn't ease. */
function settled(): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      const m = mounted!;
      if (m.pending === 0 && m.view.ease === null) resolve();
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
}

/** The camera state, for the test to see what its gestures did. */
function state() {
  const v = mounted!.view;
  return { orbit: v.orbit, pan: [...v.pan], zoomSteps: v.zoomSteps, frames: mounted!.frames };
}

const camera = { mount, remember, differences, settled, state, unmount };

declare global {
  interface Window {
    __camera__: typeof camera;
  }
}
window.__camera__ = camera;
