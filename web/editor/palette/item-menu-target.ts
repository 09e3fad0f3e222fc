/** What the item menu offers for a selected object, block section or group. */
import { isObjectKind } from '../../levels/rules';
import { colorKindOf, type ColorKind } from '../art/swatches';
import { isTurnable } from '../edits/objects';
import { paletteCategories, type Element } from './catalogue';
import { colorName } from './colors';

/** The selection the menu acts on. */
export type ItemMenuTarget =
  | {
      readonly kind: 'object';
      readonly label: string;
      readonly object: string;
      readonly color?: string | null;
    }
  | {
      readonly kind: 'section';
      readonly label: string;
      readonly block: string;
      readonly color?: string | null;
    }
  | {
      readonly kind: 'group';
      readonly label: string;
      readonly turnable: boolean;
      /** The colour slot all members share, or null. */
      readonly colors: ColorKind | null;
      /** The colour all members share, or null. */
      readonly color?: string | null;
    };

/** Whether the target can turn: an object of a turnable kind, or a group said to be turnable. */
export function targetTurnable(target: ItemMenuTarget): boolean {
  switch (target.kind) {
    case 'object':
      return isObjectKind(target.object) && isTurnable(target.object);
    case 'group':
      return target.turnable;
    case 'section':
      return false;
  }
}

/** The colour slot whose swatches the menu offers, or null when the target takes no colour. */
export function targetColorKind(target: ItemMenuTarget): ColorKind | null {
  switch (target.kind) {
    case 'object':
      return colorKindOf(target.object);
    case 'section':
      return target.block === 'tech' || target.block === 'beach' ? target.block : null;
    case 'group':
      return target.colors;
  }
}

/** The colour item's text: "Color: {color}", or "Color" without a colour. */
export function colorItemLabel(color: string | null | undefined): string {
  return color
    ? $localize`:@@itemMenuColorOf:Color: ${colorName(color)}:color:`
    : $localize`:@@itemMenuColor:Color`;
}

// Floors and beach replace each other, and walls replace walls; empty is never offered.
const BLOCK_FAMILIES = paletteCategories[0].groups.filter((g) => g.id !== 'empty');

/** The blocks a section of `block` can become: its family without itself. */
export function replaceChoices(block: string): readonly Element[] {
  const family = BLOCK_FAMILIES.find((g) => g.elements.some((e) => e.pick === block));
  return family ? family.elements.filter((e) => e.pick !== block) : [];
}
