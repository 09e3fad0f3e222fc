import { Group, Vector2 } from 'three';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { captureView, type CaptureRenderer } from './capture';
import { viewCaptureTarget, type ViewCaptureParts } from './capture-target';
import type { FrameLoop } from './frame/frame-loop';
import type { ViewScene } from './frame/view-scene';
import { LAND_MS, NO_MOTION, sending, type LevelInputs } from './motion/motion';

const inputs: LevelInputs = {
  slabs: [{ top: 0, rows: ['cc'] }],
  objects: [],
  area: { x: 0, y: 0, columns: 2, rows: 1 },
};

/** The view's parts with a loop that counts its frames and a renderer that answers a PNG. */
function view() {
  const state = {
    now: 1000,
    frames: 0,
    inputs,
    destroyed: false,
    gesture: false,
    problem: false,
    /** Runs after each frame, as the page would between the capture's passes. */
    afterFrame: () => {},
  };
  const loop = {
    moving: false,
    model: null,
    drawFrame: () => {
      state.frames++;
      state.afterFrame();
    },
    mark: () => {},
  } as unknown as FrameLoop;
  const size = new Vector2(300, 200);
  const renderer = {
    domElement: {
      toBlob: (done: (b: Blob | null) => void) => queueMicrotask(() => done(new Blob(['png']))),
    },
    getPixelRatio: () => 1,
    setPixelRatio: () => {},
    getSize: (into: Vector2) => into.copy(size),
    setSize: () => {},
    render: () => {},
  } as unknown as CaptureRenderer;
  const scene = { scene: new Group(), marks: [] } as unknown as ViewScene;
  const parts: ViewCaptureParts = {
    renderer: () => (state.destroyed ? null : renderer),
    scene: () => scene,
    loop: () => loop,
    started: () => true,
    destroyed: () => state.destroyed,
    problem: () => state.problem,
    gesture: () => state.gesture,
    motion: { current: NO_MOTION },
    inputs: () => state.inputs,
    angle: () => 50,
    now: () => state.now,
  };
  return { state, parts };
}

describe('the view as the capture sees it', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it('should draw only once when nothing is under way', async () => {
    const { state, parts } = view();
    const png = await captureView(viewCaptureTarget(parts));
    expect(png).not.toBeNull();
    expect(state.frames).toBe(1);
  });

  it('should keep drawing while a sent edit has not come back, and stop once it has', async () => {
    const { state, parts } = view();
    parts.motion.current = sending(NO_MOTION, inputs, state.now);
    // The editor answers the edit with new inputs after the third frame.
    state.afterFrame = () => {
      state.now += 50;
      if (state.frames === 3) state.inputs = { ...inputs, slabs: [] };
    };
    const answer = captureView(viewCaptureTarget(parts));
    await vi.runAllTimersAsync();
    expect(await answer).not.toBeNull();
    expect(state.frames).toBe(3);
  });

  it('should stop waiting for a sent edit once it has landed', async () => {
    const { state, parts } = view();
    parts.motion.current = sending(NO_MOTION, inputs, state.now);
    state.afterFrame = () => void (state.now += LAND_MS / 4);
    const answer = captureView(viewCaptureTarget(parts));
    await vi.runAllTimersAsync();
    expect(await answer).not.toBeNull();
    expect(state.frames).toBe(4);
  });

  // Each of these may begin while the capture waits between its passes.
  it.each([
    ['a pointer gesture starts', (s: ReturnType<typeof view>['state']) => (s.gesture = true)],
    ['the context is lost', (s: ReturnType<typeof view>['state']) => (s.problem = true)],
    ['the view is destroyed', (s: ReturnType<typeof view>['state']) => (s.destroyed = true)],
  ])('should answer null when %s during the wait', async (_, happen) => {
    const { state, parts } = view();
    parts.motion.current = sending(NO_MOTION, inputs, state.now);
    state.afterFrame = () => {
      if (state.frames === 2) happen(state);
    };
    const answer = captureView(viewCaptureTarget(parts));
    await vi.runAllTimersAsync();
    expect(await answer).toBeNull();
    expect(state.frames).toBe(2);
  });
});
