import { describe, expect, it } from 'vitest';

import {
  colorItemLabel,
  replaceChoices,
  targetColorKind,
  targetTurnable,
  type ItemMenuTarget,
} from './item-menu-target';

describe('the item menu target', () => {
  it('should offer turning and a colour slot by the kind of target', () => {
    const cases: [ItemMenuTarget, boolean, string | null][] = [
      [{ kind: 'object', label: 'Gold exit', object: 'door', color: 'gold' }, false, 'door'],
      [{ kind: 'object', label: 'Goblin', object: 'goblin' }, true, null],
      [{ kind: 'object', label: 'Green gate', object: 'gate', color: 'green' }, false, 'gate'],
      [{ kind: 'object', label: 'Odd', object: 'not-a-kind' }, false, null],
      [
        { kind: 'section', label: 'Copper tech wall', block: 'tech', color: 'copper' },
        false,
        'tech',
      ],
      [{ kind: 'section', label: 'Sand beach', block: 'beach', color: 'sand' }, false, 'beach'],
      [{ kind: 'section', label: 'Marble floor', block: 'marble' }, false, null],
      [
        { kind: 'group', label: '3 items', turnable: true, colors: 'boulder', color: null },
        true,
        'boulder',
      ],
      [{ kind: 'group', label: '2 items', turnable: false, colors: null }, false, null],
    ];
    for (const [target, turnable, slot] of cases) {
      expect(targetTurnable(target), target.label).toBe(turnable);
      expect(targetColorKind(target), target.label).toBe(slot);
    }
  });

  it('should name the colour item with the colour, or plainly without one', () => {
    expect(colorItemLabel('snow')).toBe('Color: Shell');
    expect(colorItemLabel(null)).toBe('Color');
    expect(colorItemLabel(undefined)).toBe('Color');
  });

  it('should replace within the block family, never with itself or empty', () => {
    const picks = (block: string) => replaceChoices(block).map((e) => e.pick);
    expect(picks('marble')).toEqual(['cobblestone', 'parquet', 'beach']);
    expect(picks('beach')).toEqual(['cobblestone', 'marble', 'parquet']);
    expect(picks('tech')).toEqual(['planter', 'cathedral', 'temple', 'quarry']);
    expect(picks('empty')).toEqual([]);
    expect(picks('lava')).toEqual([]);
  });
});
