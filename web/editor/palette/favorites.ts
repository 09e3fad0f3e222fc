/**
 * Favourite picks, kept in web storage and shared by every window: a pick,
 * or a pick with a colour for picks with a colour slot.
 */
import { DOCUMENT } from '@angular/common';
import { DestroyRef, Injectable, computed, inject, signal } from '@angular/core';

import { readSetting, storageEventTouches, writeSetting } from '../../core/local-settings';
import { colorChoices, colorKindOf, defaultColors } from '../art/swatches';
import { inPalette, paletteCategories, type Element } from './catalogue';

export interface Favorite {
  readonly pick: string;
  readonly color?: string;
}

const FAVORITES_SETTING = 'favorites';

/** The favourite's key in storage: the pick, or the pick and colour joined by ":". */
export function favoriteKey(favorite: Favorite): string {
  return favorite.color === undefined ? favorite.pick : `${favorite.pick}:${favorite.color}`;
}

/**
 * The favourite for a pick and colour: null when the palette doesn't offer
 * the pick or the colour isn't one of its slot's; a pick without a slot
 * drops the colour, one with a slot takes its default when none is given.
 */
export function favoriteFor(pick: string, color?: string | null): Favorite | null {
  if (!inPalette(pick)) return null;
  const kind = colorKindOf(pick);
  if (kind === null) return { pick };
  const chosen = color ?? defaultColors[kind];
  return colorChoices(kind).includes(chosen) ? { pick, color: chosen } : null;
}

/** A stored entry as a favourite, or null when it can't be read. */
function readEntry(entry: unknown): Favorite | null {
  if (typeof entry !== 'string') return null;
  const parts = entry.split(':');
  if (parts.length > 2) return null;
  const favorite = favoriteFor(parts[0], parts[1]);
  // A colour written for a pick without a slot makes the entry unreadable.
  if (favorite && parts.length === 2 && favorite.color === undefined) return null;
  return favorite;
}

function storedEntries(): unknown[] {
  try {
    const stored: unknown = JSON.parse(readSetting(FAVORITES_SETTING) ?? '[]');
    return Array.isArray(stored) ? stored : [];
  } catch {
    return [];
  }
}

/** The stored favourites' keys, and the entries that couldn't be read (each once). */
export function loadFavorites(): { keys: Set<string>; unreadable: unknown[] } {
  const keys = new Set<string>();
  const unreadable: unknown[] = [];
  for (const entry of storedEntries()) {
    const favorite = readEntry(entry);
    if (favorite) keys.add(favoriteKey(favorite));
    else if (!unreadable.includes(entry)) unreadable.push(entry);
  }
  return { keys, unreadable };
}

/** One favourite button: the element and the favourite's colour. */
export interface FavoriteItem {
  readonly element: Element;
  readonly favorite: Favorite;
  readonly key: string;
}

/** A palette group's favourites, in catalogue and colour order. */
export interface FavoriteGroup {
  readonly id: string;
  readonly name: string;
  readonly items: readonly FavoriteItem[];
}

/** The favourite groups of a set of keys: groups without favourites are left out. */
export function favoriteGroups(saved: ReadonlySet<string>): FavoriteGroup[] {
  const groups: FavoriteGroup[] = [];
  for (const category of paletteCategories) {
    for (const group of category.groups) {
      const items: FavoriteItem[] = [];
      for (const element of group.elements) {
        const kind = colorKindOf(element.pick);
        const favorites: Favorite[] =
          kind === null
            ? [{ pick: element.pick }]
            : colorChoices(kind).map((color) => ({ pick: element.pick, color }));
        for (const favorite of favorites) {
          const key = favoriteKey(favorite);
          if (saved.has(key)) items.push({ element, favorite, key });
        }
      }
      if (items.length > 0) groups.push({ id: group.id, name: group.name, items });
    }
  }
  return groups;
}

/** The page's favourites, kept in step with the other windows. */
@Injectable({ providedIn: 'root' })
export class FavoriteStore {
  private readonly keys = signal<ReadonlySet<string>>(loadFavorites().keys);

  /** The favourite keys. */
  readonly saved = this.keys.asReadonly();
  /** The favourites by palette group. */
  readonly groups = computed(() => favoriteGroups(this.keys()));

  constructor() {
    const view = inject(DOCUMENT).defaultView;
    if (view) {
      const onStorage = (e: StorageEvent) => {
        if (storageEventTouches(e, FAVORITES_SETTING)) this.keys.set(loadFavorites().keys);
      };
      view.addEventListener('storage', onStorage);
      inject(DestroyRef).onDestroy(() => view.removeEventListener('storage', onStorage));
    }
  }

  has(pick: string, color?: string | null): boolean {
    const favorite = favoriteFor(pick, color);
    return favorite !== null && this.keys().has(favoriteKey(favorite));
  }

  /**
   * Adds or removes the favourite (`on` says which; without it, the other
   * state). Reads storage first, so a favourite another window just added
   * survives, and keeps entries this version can't read.
   */
  toggle(target: string | Favorite, on?: boolean): void {
    const favorite =
      typeof target === 'string' ? favoriteFor(target) : favoriteFor(target.pick, target.color);
    if (!favorite) return;
    const { keys, unreadable } = loadFavorites();
    const key = favoriteKey(favorite);
    const want = on ?? !keys.has(key);
    if (want === keys.has(key)) {
      this.keys.set(keys);
      return;
    }
    if (want) keys.add(key);
    else keys.delete(key);
    writeSetting(FAVORITES_SETTING, JSON.stringify([...keys, ...unreadable]));
    this.keys.set(keys);
  }
}
