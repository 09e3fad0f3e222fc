import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PerspectiveCamera } from 'three';

import type { CameraController } from './camera';
import type { FrameLoop } from './frame/frame-loop';
import { ViewEditing, type EditingInputs } from './level-view-editing';
import type { Slab } from '../levels/rules';

const area = { x: 0, y: 0, columns: 4, rows: 4 };
const slabs: Slab[] = [{ top: 0, rows: ['cccc', 'cccc', 'cccc', 'cccc'] }];

/** An editing over stand-ins: the inputs can be swapped as the editor would answer. */
function editing() {
  let inputs: EditingInputs = {
    slabs,
    area,
    empty: 'void',
    objects: [],
    pick: null,
    color: null,
    techColor: 'copper',
    beachColor: 'sand',
  };
  const said: string[] = [];
  const emitted: string[] = [];
  const loop = {
    model: null,
    placedObjects: [],
    camera: new PerspectiveCamera(),
    drawnOnce: () => true,
    mark: () => {},
  } as unknown as FrameLoop;
  const controller = {
    pointerDown: () => true,
    cancelDrag: () => {},
  } as unknown as CameraController;
  const canvas = document.createElement('canvas');
  const host = document.createElement('div');
  host.append(canvas);
  const view = new ViewEditing({
    canvas,
    host,
    loop,
    controller,
    inputs: () => inputs,
    ready: () => true,
    size: () => ({ width: 100, height: 100 }),
    emit: (name) => emitted.push(name),
    gesture: () => {},
    setPick: () => {},
    openMenu: () => {},
    speaker: { say: (text) => void said.push(text) },
    now: () => Date.now(),
    yaw: () => 0,
    freezeFit: () => {},
  });
  return {
    view,
    said,
    emitted,
    answer: (next: Partial<EditingInputs>) => {
      inputs = { ...inputs, ...next };
      view.inputsChanged();
    },
  };
}

describe('the texts of sent edits', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('should speak an edit once the editor hands back a changed level', () => {
    const { view, said, emitted, answer } = editing();
    view.send(
      'fillAt',
      { rect: { x: 0, y: 0, columns: 1, rows: 1 }, tile: 'cobblestone', top: 1 },
      { kind: 'text', text: 'filled' },
    );
    expect(emitted).toEqual(['fillAt']);
    answer({});
    expect(said).toEqual([]);
    answer({ slabs: [...slabs, { top: 1, rows: ['c   ', '    ', '    ', '    '] }] });
    expect(said).toEqual(['filled']);
  });

  it('should drop the text of an edit the editor refused, and not speak it at a later change', () => {
    const { view, said, answer } = editing();
    view.send(
      'fillAt',
      { rect: { x: 0, y: 0, columns: 1, rows: 1 }, tile: 'cobblestone', top: 1 },
      { kind: 'text', text: 'filled' },
    );
    vi.advanceTimersByTime(1000);
    answer({ slabs: [...slabs] });
    expect(said).toEqual([]);
    view.dispose();
  });
});
