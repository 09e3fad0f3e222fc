/** The palette's categories, groups and elements, and the elements levels may hold that it doesn't offer. */
import type { ArtKind } from '../art/looks';

/** One element: what it is called, how it is drawn, and the pick it makes (a tile id or an object kind). */
export interface Element {
  readonly id: string;
  readonly name: string;
  readonly art: ArtKind;
  /** Heroes only. */
  readonly hue?: number;
  readonly pick: string;
}

export interface ElementGroup {
  readonly id: string;
  readonly name: string;
  readonly elements: readonly Element[];
}

export interface Category {
  readonly id: string;
  readonly name: string;
  /** A Material Symbols name. */
  readonly icon: string;
  readonly groups: readonly ElementGroup[];
  /** Every group's elements in order. */
  readonly elements: readonly Element[];
}

const element = (id: string, name: string, art: ArtKind = id as ArtKind): Element =>
  Object.freeze({ id, name, art, pick: id });

const hero = (id: string, name: string, hue: number): Element =>
  Object.freeze({ id, name, art: 'hero', hue, pick: id });

const group = (id: string, name: string, elements: Element[]): ElementGroup =>
  Object.freeze({ id, name, elements: Object.freeze(elements) });

const category = (id: string, name: string, icon: string, groups: ElementGroup[]): Category =>
  Object.freeze({
    id,
    name,
    icon,
    groups: Object.freeze(groups),
    elements: Object.freeze(groups.flatMap((g) => g.elements)),
  });

export const paletteCategories: readonly Category[] = Object.freeze([
  category('blocks', $localize`:@@paletteBlocks:Blocks`, 'grid_view', [
    group('empty', $localize`:@@paletteEmptyGroup:Empty`, [
      element('empty', $localize`:@@elementEmpty:Empty`),
    ]),
    group('floors', $localize`:@@paletteFloors:Floors`, [
      element('cobblestone', $localize`:@@elementCobblestone:Cobblestone`),
      element('marble', $localize`:@@elementMarble:Marble`),
      element('parquet', $localize`:@@elementParquet:Parquet`),
      element('beach', $localize`:@@elementBeach:Beach`),
    ]),
    group('walls', $localize`:@@paletteWalls:Walls`, [
      element('planter', $localize`:@@elementPlanter:Planter`),
      element('cathedral', $localize`:@@elementCathedral:Cathedral`),
      element('tech', $localize`:@@elementTech:Tech`),
      element('temple', $localize`:@@elementTemple:Temple`),
      element('quarry', $localize`:@@elementQuarry:Quarry`),
    ]),
  ]),
  category('heroes', $localize`:@@paletteHeroes:Heroes`, 'domino_mask', [
    group('heroes', $localize`:@@paletteHeroesGroup:Heroes`, [
      hero('warrior', $localize`:@@elementWarrior:Warrior`, 8),
      hero('pull', $localize`:@@elementThief:Thief`, 100),
      hero('teleport', $localize`:@@elementWizard:Wizard`, 190),
      hero('protection', $localize`:@@elementPriestess:Priestess`, 220),
      hero('transmute', $localize`:@@elementDruid:Druid`, 270),
      hero('charm', $localize`:@@elementBard:Bard`, 320),
      hero('single-push', $localize`:@@elementTrader:Trader`, 40),
    ]),
  ]),
  category('objects', $localize`:@@paletteObjects:Game objects`, 'deployed_code', [
    group('objects', $localize`:@@paletteObjectsGroup:Game objects`, [
      element('door', $localize`:@@elementExit:Exit`),
      element('boulder', $localize`:@@elementRock:Rock`),
      element('crystal', $localize`:@@elementCrystal:Crystal`),
      element('bush', $localize`:@@elementBush:Bush`),
      element('goblin', $localize`:@@elementGoblin:Goblin`),
      element('dragon', $localize`:@@elementDragon:Dragon`),
      element('switch', $localize`:@@elementSwitch:Switch`),
      element('gate', $localize`:@@elementGate:Gate`),
      element('inverted-gate', $localize`:@@elementInvertedGate:Inverted gate`),
      element('monster-gate', $localize`:@@elementMonsterGate:Monster gate`),
      element('magic-mirror', $localize`:@@elementMagicMirror:Magic mirror`),
      element('plain-mirror', $localize`:@@elementMirror:Mirror`),
      element('lily-pad', $localize`:@@elementLilyPad:Lily pad`),
      element('skip-stone', $localize`:@@elementSkipStone:Skipping stone`),
      element('current', $localize`:@@elementCurrent:Current`),
    ]),
  ]),
]);

/** Elements a level may hold that the palette doesn't offer, drawn and named like the others. */
export const hiddenElements: readonly Element[] = Object.freeze([
  hero('take-gems', $localize`:@@elementCaver:Caver`, 160),
  element('crystal-skip-stone', $localize`:@@elementCrystalSkipStone:Crystal skipping stone`),
  element('gem', $localize`:@@elementGem:Gem`),
  element('gem-slot', $localize`:@@elementGemSlot:Gem slot`),
  element('gem-gate', $localize`:@@elementGemGate:Gem gate`),
]);

const offered = paletteCategories.flatMap((c) => c.elements);

/** Every hero and object kind, offered or hidden, to its element. */
export const elementsByPick: ReadonlyMap<string, Element> = new Map(
  [...offered.filter((e) => e.id !== 'empty' && !isBlock(e)), ...hiddenElements].map((e) => [
    e.pick,
    e,
  ]),
);

function isBlock(e: Element): boolean {
  return paletteCategories[0].elements.includes(e);
}

/** The block elements without empty. */
export const blockElements: readonly Element[] = Object.freeze(
  paletteCategories[0].elements.filter((e) => e.id !== 'empty'),
);

const offeredPicks = new Set(offered.map((e) => e.pick));

/** Whether the palette offers the pick. */
export function inPalette(pick: string): boolean {
  return offeredPicks.has(pick);
}

/** The offered element of a pick, or undefined. */
export function offeredElement(pick: string): Element | undefined {
  return offered.find((e) => e.pick === pick);
}

/** The category holding the pick, or undefined. */
export function categoryOf(pick: string): Category | undefined {
  return paletteCategories.find((c) => c.elements.some((e) => e.pick === pick));
}
