import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it } from 'vitest';

import { elementsByPick, inPalette, paletteCategories } from './catalogue';
import {
  checkInk,
  contrastRatio,
  loadPaletteColors,
  objectLabel,
  savePaletteColors,
} from './colors';
import { FavoriteStore, favoriteFor, loadFavorites } from './favorites';
import { blockHoverInfo, pickHoverInfo, tileHoverInfo } from './hover-info';

const stored = (key: string, value: unknown) =>
  localStorage.setItem('vqz.' + key, typeof value === 'string' ? value : JSON.stringify(value));

afterEach(() => {
  localStorage.clear();
  TestBed.resetTestingModule();
});

describe('the catalogue', () => {
  it('should offer the three categories in order and know the hidden kinds', () => {
    expect(paletteCategories.map((c) => [c.id, c.icon, c.elements.length])).toEqual([
      ['blocks', 'grid_view', 10],
      ['heroes', 'domino_mask', 7],
      ['objects', 'deployed_code', 15],
    ]);
    expect(elementsByPick.get('take-gems')).toMatchObject({ name: 'Caver', art: 'hero', hue: 160 });
    expect(elementsByPick.get('pull')).toMatchObject({ name: 'Thief', hue: 100 });
    expect([inPalette('gem'), inPalette('door'), inPalette('tech')]).toEqual([false, true, true]);
  });
});

describe('remembered colours', () => {
  it('should take each stored slot value that is one of its choices', () => {
    const cases: [string, unknown, Record<string, string>][] = [
      ['nothing stored', null, {}],
      ['text that is not JSON', '{tech', {}],
      ['an array', '["red"]', {}],
      ['gold for tech', { tech: 'gold', crystal: 'red' }, { crystal: 'red' }],
      ['a number', { beach: 4, gate: 'blue' }, { gate: 'blue' }],
    ];
    for (const [name, value, over] of cases) {
      localStorage.clear();
      if (value !== null) stored('paletteColors', value);
      const colors = loadPaletteColors();
      expect(colors, name).toMatchObject({
        tech: 'copper',
        beach: 'sand',
        crystal: 'rose',
        gate: 'green',
        ...over,
      });
    }
  });

  it('should write the changed slots over the stored ones', () => {
    stored('paletteColors', { door: 'lime' });
    savePaletteColors({ tech: 'rust' });
    const colors = loadPaletteColors();
    expect([colors.door, colors.tech]).toEqual(['lime', 'rust']);
  });
});

describe('objectLabel', () => {
  it('should name an object by its colour, falling back to the default colour and then the element', () => {
    const cases: [Parameters<typeof objectLabel>[0], string][] = [
      [{ kind: 'crystal', color: 'red' }, 'Red crystal'],
      [{ kind: 'crystal' }, 'Rose crystal'],
      [{ kind: 'door', color: 'red' }, 'Gold exit'],
      [{ kind: 'inverted-gate', color: 'orange' }, 'Inverted orange gate'],
      [{ kind: 'skip-stone' }, 'Magenta skipping stone'],
      [{ kind: 'goblin' }, 'Goblin'],
      [{ kind: 'warrior', color: 'blue' }, 'Warrior'],
      [{ kind: 'gem-gate' }, 'Gem gate'],
    ];
    for (const [object, label] of cases) expect(objectLabel(object)).toBe(label);
  });
});

describe('the check mark ink', () => {
  it('should take the ink of the higher WCAG contrast', () => {
    expect(checkInk('#858f87')).toBe('#262626');
    expect(checkInk('#e5484d')).toBe('#ffffff');
    expect(contrastRatio('#ffffff', '#e5484d')).toBeCloseTo(3.91, 2);
    expect(contrastRatio('#262626', '#e5484d')).toBeCloseTo(3.87, 2);
    expect([checkInk('#faf3ba'), checkInk('#437acf')]).toEqual(['#262626', '#ffffff']);
  });
});

describe('favourites', () => {
  it('should normalise a pick and colour', () => {
    const cases: [string, string | undefined, unknown][] = [
      ['gate', undefined, { pick: 'gate', color: 'green' }],
      ['gate', 'blue', { pick: 'gate', color: 'blue' }],
      ['gate', 'gold', null],
      ['warrior', 'blue', { pick: 'warrior' }],
      ['gem', undefined, null],
      ['tech', 'sky', { pick: 'tech', color: 'sky' }],
    ];
    for (const [pick, color, favorite] of cases) expect(favoriteFor(pick, color)).toEqual(favorite);
  });

  it('should read stored entries, keeping only the readable ones', () => {
    stored('favorites', [
      'gate',
      'gate:blue',
      'warrior:blue',
      'door:gold:x',
      'empty',
      7,
      'door:gold:x',
    ]);
    const { keys, unreadable } = loadFavorites();
    expect([...keys]).toEqual(['gate:green', 'gate:blue', 'empty']);
    expect(unreadable).toEqual(['warrior:blue', 'door:gold:x', 7]);
  });

  it('should keep unreadable entries once and a favourite another window added when toggling', () => {
    stored('favorites', ['door:gold:x', 'door:gold:x']);
    const favorites = TestBed.inject(FavoriteStore);
    stored('favorites', ['bush:lime', 'door:gold:x']);
    favorites.toggle({ pick: 'crystal', color: 'red' });
    expect(JSON.parse(localStorage.getItem('vqz.favorites')!)).toEqual([
      'bush:lime',
      'crystal:red',
      'door:gold:x',
    ]);
    expect(favorites.has('crystal', 'red')).toBe(true);
    favorites.toggle({ pick: 'crystal', color: 'red' }, true);
    favorites.toggle('goblin', false);
    expect(JSON.parse(localStorage.getItem('vqz.favorites')!)).toEqual([
      'bush:lime',
      'crystal:red',
      'door:gold:x',
    ]);
    favorites.toggle({ pick: 'crystal', color: 'red' });
    expect(favorites.has('crystal', 'red')).toBe(false);
  });

  it('should group favourites in catalogue order, each colour in its slot order', () => {
    stored('favorites', [
      'gate:orange',
      'crystal:red',
      'warrior',
      'gate:green',
      'empty',
      'tech:sky',
      'cobblestone',
    ]);
    const groups = TestBed.inject(FavoriteStore).groups();
    expect(groups.map((g) => [g.id, g.items.map((i) => i.key)])).toEqual([
      ['empty', ['empty']],
      ['floors', ['cobblestone']],
      ['walls', ['tech:sky']],
      ['heroes', ['warrior']],
      ['objects', ['crystal:red', 'gate:green', 'gate:orange']],
    ]);
  });

  it('should reload on a change of another window and on a cleared storage', () => {
    const favorites = TestBed.inject(FavoriteStore);
    stored('favorites', ['bush']);
    window.dispatchEvent(new StorageEvent('storage', { key: 'vqz.paletteColors' }));
    expect(favorites.saved().size).toBe(0);
    window.dispatchEvent(new StorageEvent('storage', { key: 'vqz.favorites' }));
    expect([...favorites.saved()]).toEqual(['bush:green']);
    localStorage.clear();
    window.dispatchEvent(new StorageEvent('storage', { key: null }));
    expect(favorites.saved().size).toBe(0);
  });
});

describe('hover information', () => {
  it('should describe blocks, tiles and picks with their colours', () => {
    expect(blockHoverInfo('tech-sky')).toEqual({
      art: 'tech',
      color: 'sky',
      label: 'Sky tech wall',
    });
    expect(blockHoverInfo('marble')).toEqual({ art: 'marble', label: 'Marble floor' });
    expect(tileHoverInfo('beach', 'snow')).toEqual({
      art: 'beach',
      color: 'snow',
      label: 'Shell beach',
    });
    expect(tileHoverInfo('empty')).toEqual({ art: 'empty', label: 'Empty' });
    const colors = { ...loadPaletteColors(), tech: 'rust', crystal: 'red' };
    expect(pickHoverInfo('tech', colors).label).toBe('Rust tech wall');
    expect(pickHoverInfo('crystal', colors)).toEqual({
      art: 'crystal',
      color: 'red',
      label: 'Red crystal',
    });
    expect(pickHoverInfo('crystal', colors, 'blue').label).toBe('Blue crystal');
    expect(pickHoverInfo('charm', colors)).toEqual({ art: 'hero', hue: 320, label: 'Bard' });
  });
});
