/** The renderer settings the level view draws with, shared with the rendering test page. */
import { ACESFilmicToneMapping, PCFShadowMap, SRGBColorSpace, type WebGLRenderer } from 'three';

/**
 * sRGB output, ACES filmic tone mapping at exposure 1 and percentage-closer
 * shadows. The plain PCF kind: r186 warns about its soft variant and falls
 * back, and the blur radius works with this one.
 */
export function configureRenderer(renderer: WebGLRenderer): void {
  renderer.outputColorSpace = SRGBColorSpace;
  renderer.toneMapping = ACESFilmicToneMapping;
  renderer.toneMappingExposure = 1;
  renderer.shadowMap.type = PCFShadowMap;
}
