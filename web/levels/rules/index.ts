/** The page's copy of the level rules: the one way in for every page part that judges levels. */
export * from './tables';
export * from './types';
export { hasExactKeys, isPlainObject } from './keys';
export { codePointCount, isLevelId, newLevelId, trimName } from './names';
export {
  colorRequired,
  colorsOf,
  compareObjects,
  displayColor,
  facingMatters,
  hasColors,
  isHero,
  isObjectKind,
  isRock,
  isWaterOnlyKind,
  layerOf,
  storedColor,
} from './objects';
export {
  blockAt,
  commonExposedFloor,
  isSlabList,
  lookCodes,
  lookNameOfCode,
  lookOfCode,
  upgradeLegacyLooks,
} from './slabs';
export {
  isExposedTop,
  isOpenWater,
  needsWater,
  objectStands,
  standingIndex,
  type StandingIndex,
} from './standing';
export { isScreenshotDataUrl } from './screenshot';
export { isLevel, isObjectList } from './level';
export { isLevelV1, isObjectListV1, migrateLevel } from './level-v1';
export { isStoredHistory } from './history';
