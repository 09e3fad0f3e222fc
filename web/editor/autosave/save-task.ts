/**
 * Where a save round does its work: in a task of its own after the frame
 * that the change asked for. Serialising the largest level takes seconds,
 * so the key or click that changed it must end, and its frame be drawn,
 * first. The round itself starts at once (later changes fold into it); only
 * its work waits for that task. A hidden page draws no frames, so there the
 * task follows at once.
 */
import { InjectionToken } from '@angular/core';

export type SaveTask = (run: () => void) => void;

export const SAVE_TASK = new InjectionToken<SaveTask>('save task', {
  providedIn: 'root',
  factory: () => (run) => afterNextFrame(run),
});

/** Runs `run` in a task of its own after the next frame, or after the present task when the page draws none. */
export function afterNextFrame(
  run: () => void,
  view: Window | null = typeof window === 'undefined' ? null : window,
): void {
  const task = () => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      run();
    };
    channel.port2.postMessage(null);
  };
  const doc = view?.document;
  if (
    view === null ||
    doc === undefined ||
    typeof view.requestAnimationFrame !== 'function' ||
    doc.visibilityState === 'hidden'
  ) {
    task();
    return;
  }
  let queued = false;
  const go = () => {
    if (queued) return;
    queued = true;
    doc.removeEventListener('visibilitychange', go);
    task();
  };
  // Hidden before its frame came, the page would hold the round until shown again.
  doc.addEventListener('visibilitychange', go);
  view.requestAnimationFrame(go);
}
