import { Group, Object3D, Vector2 } from 'three';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { captureView, type CaptureRenderer, type CaptureTarget } from './capture';

/** A renderer that keeps its ratio and size and answers a fixed PNG, with the calls it got. */
class StubRenderer {
  ratio = 2;
  size = new Vector2(300, 200);
  renders = 0;
  throwOnRender = false;
  png: Blob | null = new Blob(['png'], { type: 'image/png' });
  /** The ratio and size at the moment of each render. */
  drawnAt: { ratio: number; width: number; height: number }[] = [];
  readonly domElement = {
    toBlob: (done: (b: Blob | null) => void) => queueMicrotask(() => done(this.png)),
  } as unknown as HTMLCanvasElement;
  getPixelRatio = () => this.ratio;
  setPixelRatio = (r: number) => void (this.ratio = r);
  getSize = (into: Vector2) => into.copy(this.size);
  setSize = (w: number, h: number) => void this.size.set(w, h);
  render = () => {
    this.renders++;
    this.drawnAt.push({ ratio: this.ratio, width: this.size.x, height: this.size.y });
    if (this.throwOnRender) throw new Error('the draw failed');
  };
}

interface Stub extends CaptureTarget {
  renderer: (StubRenderer & CaptureRenderer) | null;
  started: boolean;
  destroying: boolean;
  problem: boolean;
  gestureUnderway: boolean;
  stillMoving: boolean;
  catchingUp: boolean;
  frames: number;
  changes: number;
  /** Frames after which the view stops asking for more. */
  settlesAfter: number;
}

function named(name: string, visible = true): Object3D {
  const o = new Object3D();
  o.name = name;
  o.visible = visible;
  return o;
}

function stubTarget(): Stub {
  const scene = new Group();
  const nested = new Group();
  nested.add(named('ghost-pills'));
  scene.add(named('ghost'), named('blocks'), nested, named('ghost-edges', false));
  const target: Stub = {
    renderer: new StubRenderer() as StubRenderer & CaptureRenderer,
    scene,
    started: true,
    destroying: false,
    problem: false,
    gestureUnderway: false,
    stillMoving: false,
    catchingUp: false,
    marks: [named('overlay'), null, named('carried-overlay', false), named('guides')],
    bounds: { xMin: -0.5, xMax: 3.5, yMin: -2.5, yMax: 0.5, zMin: 0, zMax: 2 },
    angle: 50,
    frames: 0,
    changes: 0,
    settlesAfter: 1,
    drawFrame() {
      target.frames++;
      target.stillMoving = target.frames < target.settlesAfter;
    },
    placeCamera: vi.fn(),
    viewChanged() {
      target.changes++;
    },
  };
  return target;
}

const visibility = (t: Stub) => {
  const out: Record<string, boolean> = {};
  for (const m of t.marks) if (m) out[m.name] = m.visible;
  t.scene.traverse((o) => (out[o.name || 'scene'] = o.visible));
  return out;
};

describe('captureView', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('should answer null without drawing when the view cannot draw now', async () => {
    const cases: [string, (t: Stub) => void][] = [
      ['not started', (t) => (t.started = false)],
      ['being destroyed', (t) => (t.destroying = true)],
      ['without a renderer', (t) => (t.renderer = null)],
      ['showing a problem', (t) => (t.problem = true)],
      ['during a gesture', (t) => (t.gestureUnderway = true)],
    ];
    for (const [label, set] of cases) {
      const t = stubTarget();
      set(t);
      expect(await captureView(t), label).toBeNull();
      expect(t.frames, label).toBe(0);
      expect(t.changes, label).toBe(0);
    }
  });

  it('should draw the picture at once when the view has nothing to catch up', async () => {
    const t = stubTarget();
    const png = captureView(t);
    // Drawn and put back within the call: nothing waits for a timer.
    expect(t.frames).toBe(1);
    expect(t.renderer!.drawnAt).toEqual([{ ratio: 1, width: 1280, height: 720 }]);
    expect(await png).toBe(t.renderer!.png);
  });

  it('should draw at most 13 frames, 50 ms apart, while the view keeps asking for more', async () => {
    const t = stubTarget();
    t.settlesAfter = Infinity;
    let done = false;
    void captureView(t).then(() => (done = true));
    expect(t.frames).toBe(1);
    for (let frame = 2; frame <= 13; frame++) {
      await vi.advanceTimersByTimeAsync(49);
      expect(t.frames).toBe(frame - 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(t.frames).toBe(frame);
    }
    await vi.advanceTimersByTimeAsync(1000);
    expect(t.frames).toBe(13);
    expect(t.renderer!.renders).toBe(1);
    expect(done).toBe(true);
  });

  it('should stop waiting once a glide has settled and an edit has come back', async () => {
    const t = stubTarget();
    t.settlesAfter = 3;
    t.catchingUp = true;
    const png = captureView(t);
    await vi.advanceTimersByTimeAsync(100);
    expect(t.frames).toBe(3);
    t.catchingUp = false;
    await vi.advanceTimersByTimeAsync(50);
    expect(t.frames).toBe(4);
    expect(await png).not.toBeNull();
    expect(t.renderer!.renders).toBe(1);
  });

  it('should answer null and change nothing when a gesture starts while it waits', async () => {
    const t = stubTarget();
    t.settlesAfter = Infinity;
    const before = visibility(t);
    const png = captureView(t);
    await vi.advanceTimersByTimeAsync(50);
    t.gestureUnderway = true;
    await vi.advanceTimersByTimeAsync(50);
    expect(await png).toBeNull();
    expect(t.frames).toBe(2);
    expect(t.renderer!.renders).toBe(0);
    expect(visibility(t)).toEqual(before);
  });

  it('should hide every mark and ghost for the picture and put back each one as it was', async () => {
    const t = stubTarget();
    const before = visibility(t);
    let during: Record<string, boolean> = {};
    t.renderer!.render = () => void (during = visibility(t));
    await captureView(t);
    expect(during).toEqual({
      ...before,
      overlay: false,
      guides: false,
      ghost: false,
      'ghost-pills': false,
    });
    expect(visibility(t)).toEqual(before);
  });

  it('should put everything back and answer null when drawing or encoding fails', async () => {
    const failures: [string, (t: Stub) => void][] = [
      ['a throwing draw', (t) => (t.renderer!.throwOnRender = true)],
      [
        'a throwing placement',
        (t) =>
          vi.mocked(t.placeCamera).mockImplementation(() => {
            throw new Error('no fit');
          }),
      ],
      ['a canvas that cannot encode', (t) => (t.renderer!.png = null)],
    ];
    for (const [label, fail] of failures) {
      const t = stubTarget();
      const before = visibility(t);
      fail(t);
      const png = captureView(t);
      // Back on screen before anything is awaited.
      expect(t.renderer!.ratio, label).toBe(2);
      expect(t.renderer!.size.toArray(), label).toEqual([300, 200]);
      expect(visibility(t), label).toEqual(before);
      expect(t.changes, label).toBe(1);
      expect(await png, label).toBeNull();
    }
  });

  it('should place its camera with the level angle from the south, fitted to the whole level', async () => {
    const t = stubTarget();
    await captureView(t);
    const [camera, box, fitAngle, pose, aspect, far] = vi.mocked(t.placeCamera).mock.calls[0];
    expect(camera.fov).toBe(35);
    expect(camera.near).toBe(0.2);
    expect(box).toEqual({ ...t.bounds, zMin: -1 });
    expect(fitAngle).toBe(50);
    expect(pose).toEqual({ yaw: 0, pitch: 50, zoom: 1, pan: [0, 0] });
    expect(aspect).toBe(1280 / 720);
    expect(far({ far: 87 })).toBe(87);
  });
});
