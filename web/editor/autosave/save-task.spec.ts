import { describe, expect, it, vi } from 'vitest';

import { afterNextFrame } from './save-task';

/** A window whose frames come only when the test says, with a visibility the test sets. */
function fakeView(visibility: DocumentVisibilityState, frames = true) {
  const doc = new EventTarget() as EventTarget & { visibilityState: DocumentVisibilityState };
  doc.visibilityState = visibility;
  const callbacks: FrameRequestCallback[] = [];
  const view = {
    document: doc,
    ...(frames ? { requestAnimationFrame: (cb: FrameRequestCallback) => callbacks.push(cb) } : {}),
  } as unknown as Window;
  return {
    view,
    frame: () => callbacks.splice(0).forEach((cb) => cb(0)),
    hide: () => {
      doc.visibilityState = 'hidden';
      doc.dispatchEvent(new Event('visibilitychange'));
    },
  };
}

describe('afterNextFrame', () => {
  it('should run after the frame on a shown page, in a task after it and once', async () => {
    const page = fakeView('visible');
    const run = vi.fn();
    let inFrame = false;
    afterNextFrame(() => run(inFrame), page.view);
    await new Promise((done) => setTimeout(done));
    expect(run).not.toHaveBeenCalled();
    inFrame = true;
    page.frame();
    inFrame = false;
    await vi.waitFor(() => expect(run).toHaveBeenCalled());
    page.hide();
    page.frame();
    await new Promise((done) => setTimeout(done));
    expect(run.mock.calls).toEqual([[false]]);
  });

  it.each([
    ['a hidden page', () => fakeView('hidden'), () => {}],
    ['a page without frames', () => fakeView('visible', false), () => {}],
    [
      'a page hidden before its frame, the frame then coming',
      () => fakeView('visible'),
      (p: { hide(): void; frame(): void }) => {
        p.hide();
        p.frame();
      },
    ],
  ])('should run without a frame on %s, and once', async (_, make, then) => {
    const page = make();
    const run = vi.fn();
    afterNextFrame(run, page.view);
    then(page);
    await vi.waitFor(() => expect(run).toHaveBeenCalled());
    await new Promise((done) => setTimeout(done));
    expect(run).toHaveBeenCalledTimes(1);
  });
});
