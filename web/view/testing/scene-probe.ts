/**
 * In the test build only, the page tests read what the view's scene holds:
 * `window.__viewScene__.mesh(name)` answers whether the mesh of that name is
 * shown, how many indices it draws and the sum of the squares of its
 * vertices' values (to tell two geometries of as many indices apart, also
 * mirror images), or null without one.
 */
import type { BufferGeometry, Object3D } from 'three';

import { buildSettings } from '../../core/build-settings';

export interface MeshProbe {
  readonly visible: boolean;
  readonly indices: number;
  readonly squares: number;
}

interface ProbeWindow {
  __viewScene__?: { mesh(name: string): MeshProbe | null };
}

/** Exposes a scene to the page tests; answers the way to take it away again. */
export function exposeScene(scene: Object3D, on = buildSettings.testSeams): () => void {
  if (!on || typeof window === 'undefined') return () => {};
  const probe = {
    mesh(name: string): MeshProbe | null {
      const found = scene.getObjectByName(name) as
        (Object3D & { geometry?: BufferGeometry }) | undefined;
      if (found === undefined) return null;
      const geometry = found.geometry;
      const indices = geometry?.index?.count ?? geometry?.getAttribute('position')?.count ?? 0;
      let squares = 0;
      for (const attribute of Object.values(geometry?.attributes ?? {}))
        for (const v of ('array' in attribute ? attribute.array : []) as Iterable<number>)
          squares += v * v;
      return { visible: found.visible, indices, squares };
    },
  };
  const w = window as unknown as ProbeWindow;
  w.__viewScene__ = probe;
  return () => {
    if (w.__viewScene__ === probe) delete w.__viewScene__;
  };
}
