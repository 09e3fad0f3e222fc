/**
 * A stand-in for the view's WebGL renderer that draws nothing and notes what
 * it is asked: for pages tested where drawing the level would only cost time.
 */
import type { Vector2, WebGLRenderer } from 'three';

export function blankRenderer(log: string[] = []): WebGLRenderer {
  const size = { width: 0, height: 0 };
  let ratio = 1;
  const renderer = {
    shadowMap: { enabled: false },
    setSize: (w: number, h: number, style?: boolean) => {
      size.width = w;
      size.height = h;
      log.push(`size ${w} ${h} ${style}`);
    },
    setPixelRatio: (r: number) => (ratio = r),
    getPixelRatio: () => ratio,
    getDrawingBufferSize: (v: Vector2) => v.set(size.width * ratio, size.height * ratio),
    getSize: (v: Vector2) => v.set(size.width, size.height),
    render: () => log.push('render'),
    dispose: () => log.push('renderer dispose'),
    forceContextLoss: () => log.push('force context loss'),
  };
  return renderer as unknown as WebGLRenderer;
}
