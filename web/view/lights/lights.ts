/** The scene's three lights: the sky, the sun with its shadow, and a fill. */
import { Color, DirectionalLight, HemisphereLight } from 'three';

import type { LevelBounds } from '../level-bounds';
import type { Sun } from '../sun';
import { FILL_SHARE, SHADOW_MAP_SIZE, SUN_INTENSITY, fillAim, sunAim } from './light-fit';

export function makeSky(): HemisphereLight {
  const sky = new HemisphereLight(new Color('#9fb4d8'), new Color('#827b75'), 1.2);
  sky.name = 'sky';
  sky.position.set(0, 0, 1);
  return sky;
}

export function makeSunLight(): DirectionalLight {
  const light = new DirectionalLight(0xffffff, SUN_INTENSITY);
  light.name = 'sun';
  light.castShadow = true;
  light.shadow.mapSize.set(SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
  light.shadow.bias = -0.0004;
  return light;
}

export function makeFillLight(): DirectionalLight {
  const light = new DirectionalLight(0xffffff, SUN_INTENSITY * FILL_SHARE);
  light.name = 'fill';
  light.castShadow = false;
  return light;
}

/** Fits the sun light and its shadow box to the level; the target must be in the scene. */
export function aimSunLight(light: DirectionalLight, sun: Sun, bounds: LevelBounds): void {
  const aim = sunAim(sun, bounds);
  light.position.set(...aim.position);
  light.target.position.set(...aim.target);
  light.target.updateMatrixWorld();
  // The sun's colour is linear RGB already.
  light.color.setRGB(sun.color[0], sun.color[1], sun.color[2]);
  light.intensity = aim.intensity;
  const camera = light.shadow.camera;
  camera.left = -aim.extent;
  camera.right = aim.extent;
  camera.bottom = -aim.extent;
  camera.top = aim.extent;
  camera.near = aim.near;
  camera.far = aim.far;
  camera.updateProjectionMatrix();
  light.shadow.normalBias = aim.normalBias;
  light.shadow.radius = aim.radius;
}

export function aimFillLight(light: DirectionalLight, sun: Sun, bounds: LevelBounds): void {
  const aim = fillAim(sun, bounds);
  light.position.set(...aim.position);
  light.target.position.set(...aim.target);
  light.target.updateMatrixWorld();
  light.intensity = aim.intensity;
}

/** Frees the sun's shadow map, the one GPU resource the lights hold. */
export function disposeLights(sun: DirectionalLight): void {
  sun.shadow.dispose();
}
