/** What the scene draws of a level's blocks: the block index, the colours by look, the box and the water. */
import { DARK_INK, blockColors } from '../../editor/art/public-api';
import { BlockIndex } from '../../editor/document/public-api';
import { LOOKS, type EmptyLook, type LookName, type Slab } from '../../levels/rules';
import { toLinear, type Rgb } from '../colors';
import { levelBounds, type LevelBounds, type ViewArea } from '../level-bounds';

/** A look's colours, linear. */
export interface SceneLookColors {
  readonly topColor: Rgb;
  readonly sideColor: Rgb;
  /** The look's own edge colour, or none (floors and beaches). */
  readonly edgeColor: Rgb | null;
  readonly band: { readonly color: Rgb; readonly depth: number } | null;
  /** 0 none, 1 tech dots, 2 beach wave. */
  readonly dots: 0 | 1 | 2;
  /** Walls get edge lines; floors and beaches don't. */
  readonly wall: boolean;
}

export const sceneLookColors: Readonly<Record<LookName, SceneLookColors>> = Object.freeze(
  Object.fromEntries(
    LOOKS.map((look) => {
      const c = blockColors[look.name];
      const entry: SceneLookColors = {
        topColor: toLinear(c.top),
        sideColor: toLinear(c.side),
        edgeColor: c.edge === null ? null : toLinear(c.edge),
        band: c.band ? { color: toLinear(c.band.color), depth: c.band.depth } : null,
        dots:
          look.name === 'tech' || look.name.startsWith('tech-')
            ? 1
            : look.category === 'beach'
              ? 2
              : 0,
        wall: look.category === 'wall',
      };
      return [look.name, Object.freeze(entry)];
    }),
  ) as Record<LookName, SceneLookColors>,
);

/** The edge colour of a wall look without one of its own. */
export const DEFAULT_EDGE: Rgb = toLinear(DARK_INK);

export interface SceneModel {
  readonly area: ViewArea;
  /** The blocks, indexed by area-relative cell and top. */
  readonly voxels: BlockIndex;
  readonly bounds: LevelBounds;
  /** The water surface for a water level, unbounded in x and y. */
  readonly water: { readonly z: number } | null;
}

export const WATER_HEIGHT = -0.02;

export function sceneModel(slabs: readonly Slab[], area: ViewArea, empty: EmptyLook): SceneModel {
  const voxels = new BlockIndex(slabs);
  return {
    area,
    voxels,
    bounds: levelBounds(area, voxels.tops),
    water: empty === 'water' ? { z: WATER_HEIGHT } : null,
  };
}
