/** The level view's WebGL renderer: made for its canvas, configured as the test page does, its GPU logged. */
import { InjectionToken, inject } from '@angular/core';
import { WebGLRenderer } from 'three';

import { APP_LOG, type AppLog } from '../../core/app-log';
import { configureRenderer } from './configure-renderer';

/** Makes the view's renderer for its canvas; null when WebGL can't start. */
export type LevelRendererFactory = (canvas: HTMLCanvasElement) => WebGLRenderer | null;

/** What WebKit names every context's renderer, whatever draws it. */
const WEBKIT_RENDERER = 'WebKit WebGL';
/**
 * WebKit answers this fixed pair for the unmasked vendor and renderer, to
 * hide the hardware: it names no GPU of this machine.
 */
const MASKED_VENDOR = 'Apple Inc.';
const MASKED_RENDERER = 'Apple GPU';

type NameSource = Pick<WebGLRenderingContext, 'getParameter' | 'getExtension' | 'RENDERER'>;

/** The GPU's name as the context tells it, or "" when it tells nothing true. */
export function rendererName(gl: NameSource): string {
  const plain = String(gl.getParameter(gl.RENDERER) ?? '');
  if (plain !== '' && plain !== WEBKIT_RENDERER) return plain;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  if (!info) return '';
  const vendor = String(gl.getParameter(info.UNMASKED_VENDOR_WEBGL) ?? '');
  const name = String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) ?? '');
  if (vendor === MASKED_VENDOR && name === MASKED_RENDERER) return '';
  return name;
}

export function rendererLine(name: string): string {
  return `the 3D view draws with ${name === '' ? 'an unknown renderer' : name}`;
}

/** WebGL2 with antialiasing, opaque, on the fast GPU; its name goes to the app log. */
export function makeLevelRenderer(
  canvas: HTMLCanvasElement,
  log: AppLog | null,
): WebGLRenderer | null {
  let renderer: WebGLRenderer;
  try {
    renderer = new WebGLRenderer({
      canvas,
      antialias: true,
      alpha: false,
      powerPreference: 'high-performance',
    });
  } catch {
    console.error("Couldn't start WebGL for the level view.");
    return null;
  }
  configureRenderer(renderer);
  log?.write('info', rendererLine(rendererName(renderer.getContext())));
  return renderer;
}

export const LEVEL_RENDERER = new InjectionToken<LevelRendererFactory>('level renderer', {
  providedIn: 'root',
  factory: () => {
    const log = inject(APP_LOG);
    return (canvas) => makeLevelRenderer(canvas, log);
  },
});
