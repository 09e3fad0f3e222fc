/** The view's materials for blocks, objects and lines: stock materials with the fog and the instance colours. */
import { LineBasicMaterial, MeshLambertMaterial } from 'three';

import { asBasePlane } from '../shaders/base';
import { withHeightFog } from '../shaders/height-fog';
import { withInstanceColors } from '../shaders/instances';

const instanced = (material: MeshLambertMaterial) => withInstanceColors(withHeightFog(material));

// A polygon offset needs `polygonOffset` on, or factor and units do nothing.
export const blockMaterial = () =>
  instanced(
    new MeshLambertMaterial({
      name: 'block',
      vertexColors: true,
      polygonOffset: true,
      polygonOffsetFactor: 1,
      polygonOffsetUnits: 1,
    }),
  );

export const carriedMaterial = () =>
  instanced(new MeshLambertMaterial({ name: 'carried', vertexColors: true }));

const glass = (name: string, opacity: number) =>
  instanced(
    new MeshLambertMaterial({
      name,
      vertexColors: true,
      transparent: true,
      opacity,
      depthWrite: false,
      polygonOffset: true,
      polygonOffsetFactor: 1,
      polygonOffsetUnits: 1,
    }),
  );
export const translucentMaterial = () => glass('translucent', 0.35);
export const faintMaterial = () => glass('faint', 0.08);

export const lineMaterial = () =>
  withHeightFog(new LineBasicMaterial({ name: 'line', vertexColors: true, toneMapped: false }));

export const gridMaterial = () =>
  withHeightFog(
    new LineBasicMaterial({
      name: 'grid',
      vertexColors: true,
      transparent: true,
      opacity: 0.22,
      toneMapped: false,
    }),
  );

export const GROUND_LIGHT = '#faf6ec';
export const GROUND_DARK = '#545149';
export const GROUND_HEIGHT = -1;

export const groundMaterial = (color: string = GROUND_LIGHT) =>
  asBasePlane(
    withHeightFog(
      new MeshLambertMaterial({
        name: 'ground',
        color,
        polygonOffset: true,
        polygonOffsetFactor: 4,
        polygonOffsetUnits: 4,
      }),
    ),
  );
