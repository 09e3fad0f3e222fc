/** The edit operations and their companion tests: pure, synchronous, answering their input when nothing changes. */
export { deltaZ, blockNumber, type Block, type Vector } from './common';
export { canFillRect, clearSlabRect, fillRect } from './fill';
export { canRaiseRect, raisePlan, raiseRect, type RaisePlan } from './raise';
export {
  canMoveRect,
  canPasteClip,
  copyRect,
  moveRect,
  pasteClip,
  regionMoveBlocked,
  type Clip,
  type PastePoint,
} from './region';
export {
  cellsWithinLimit,
  layCurrentPath,
  mayGrowArea,
  placeElement,
  placementFor,
  type PathCell,
} from './place';
export {
  duplicateObjectAt,
  isTurnable,
  moveObjectTo,
  recolorObjectTo,
  removeObjectAt,
  turnObjectBy,
} from './objects';
export {
  duplicateSectionBy,
  moveSectionBy,
  recolorSectionTo,
  removeSectionAt,
  replaceSectionLook,
  sectionBlocks,
  sectionCells,
  sectionCopyBlocked,
  sectionMoveBlocked,
  sectionWithStack,
  type SectionBlock,
} from './sections';
export {
  canMoveGroup,
  duplicateGroupBy,
  groupBlocks,
  groupCopyBlocked,
  groupCopySet,
  groupMoveBlocked,
  groupObjects,
  moveGroupBy,
  recolorGroupTo,
  removeGroupAll,
  turnGroupBy,
  type GroupBlocked,
  type GroupMember,
} from './groups';
export {
  canStretch,
  cellsBounds,
  isVerticalSide,
  maxShrink,
  sideStep,
  stretchBlockedCells,
  stretchCells,
  stretchSectionBy,
  stretchSides,
  stretchTops,
  verticalStretchBlocked,
  type CellBounds,
  type Side,
} from './stretch';
export {
  hasBeach,
  setDraftCamera,
  setDraftFog,
  setDraftName,
  setDraftSun,
  setEmptyLook,
  waterOnlyObjects,
} from './header';
