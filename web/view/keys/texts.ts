/**
 * What the view says through the live announcer: short English texts that
 * count columns and rows from 1 and give heights and tops as stored.
 */
import { blockHoverInfo, emptyHoverInfo } from '../../editor/palette/hover-info';
import { colorName, objectLabel } from '../../editor/palette/colors';
import type { Cell, Rect } from '../../editor/document/public-api';
import { facingMatters, type Facing, type LevelObject, type LookName } from '../../levels/rules';

const FACING_WORDS: Readonly<Record<Facing, string>> = {
  north: $localize`:@@viewFacingNorth:facing north`,
  east: $localize`:@@viewFacingEast:facing east`,
  south: $localize`:@@viewFacingSouth:facing south`,
  west: $localize`:@@viewFacingWest:facing west`,
};

/** An object's name as the hover panel gives it, its colour included. */
export function objectName(object: Pick<LevelObject, 'kind' | 'color'>): string {
  return objectLabel(object);
}

/** A block look's name as the hover panel gives it. */
export function lookName(look: LookName): string {
  return blockHoverInfo(look).label;
}

export function describeObject(object: LevelObject): string {
  const name = objectName(object);
  const column = object.x + 1;
  const row = object.y + 1;
  const height = object.z;
  if (!facingMatters(object.kind))
    return $localize`:@@viewDescribeObject:${name}:name:, column ${column}:column:, row ${row}:row:, height ${height}:height:`;
  const facing = FACING_WORDS[object.facing];
  return $localize`:@@viewDescribeFacingObject:${name}:name:, ${facing}:facing:, column ${column}:column:, row ${row}:row:, height ${height}:height:`;
}

/** A section by its look and its first cell (by row, then column). */
export function describeSection(look: LookName, first: Cell, top: number): string {
  const name = lookName(look);
  const column = first.x + 1;
  const row = first.y + 1;
  return $localize`:@@viewDescribeSection:${name}:name:, column ${column}:column:, row ${row}:row:, top ${top}:top:`;
}

export const itemsSelected = (count: number) =>
  $localize`:@@viewItemsSelected:${count}:count: items selected`;
export const nothingSelected = () => $localize`:@@viewNothingSelected:Nothing selected`;

export function cellsSelected(rect: Rect, height: number): string {
  const { columns, rows } = rect;
  const column = rect.x + 1;
  const row = rect.y + 1;
  return $localize`:@@viewCellsSelected:${columns}:columns: × ${rows}:rows: cells selected from column ${column}:column:, row ${row}:row:, height ${height}:height:`;
}

export const itemsMoved = (count: number) =>
  $localize`:@@viewItemsMoved:${count}:count: items moved`;
export const itemsDuplicated = (count: number) =>
  $localize`:@@viewItemsDuplicated:${count}:count: items duplicated`;
export const itemsTurned = (count: number) =>
  $localize`:@@viewItemsTurned:${count}:count: items turned`;
export function itemsNow(count: number, color: string): string {
  const name = colorName(color);
  return $localize`:@@viewItemsNow:${count}:count: items now ${name}:color:`;
}
export const itemsRemoved = (count: number) =>
  $localize`:@@viewItemsRemoved:${count}:count: items removed`;
export const removed = (name: string) => $localize`:@@viewRemoved:${name}:name: removed`;
export const slabRemoved = (height: number, count: number) =>
  $localize`:@@viewSlabRemoved:Blocks at height ${height}:height: removed from ${count}:count: cells`;
export const cellsRaised = (count: number, height: number) =>
  $localize`:@@viewCellsRaised:${count}:count: cells raised to height ${height}:height:`;
export const cellsLowered = (count: number, height: number) =>
  $localize`:@@viewCellsLowered:${count}:count: cells lowered to height ${height}:height:`;
export const cellsCopied = (count: number, height: number) =>
  $localize`:@@viewCellsCopied:${count}:count: cells copied from height ${height}:height:`;
export const cellsCut = (count: number, height: number) =>
  $localize`:@@viewCellsCut:${count}:count: cells cut from height ${height}:height:`;
export function cellsPasted(count: number, at: Cell, height: number): string {
  const column = at.x + 1;
  const row = at.y + 1;
  return $localize`:@@viewCellsPasted:${count}:count: cells pasted at column ${column}:column:, row ${row}:row:, height ${height}:height:`;
}
export const picked = (name: string) => $localize`:@@viewPicked:${name}:name: picked`;
export const emptyName = () => emptyHoverInfo().label;
