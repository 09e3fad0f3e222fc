import { describe, expect, it } from 'vitest';

import { DARK_INK, heroColor, shade } from './colors';
import { artKinds, elementLook } from './looks';
import { modelSizes } from './models';

describe('elementLook', () => {
  it('should give every art kind a look with a size and colours', () => {
    for (const kind of artKinds) {
      const look = elementLook(kind);
      expect(look.size).toHaveLength(3);
      expect(look.top).toMatch(/^#[0-9a-f]{6}$/);
      expect(look.side).toMatch(/^#[0-9a-f]{6}$/);
    }
  });

  it.each([
    [
      'hero',
      { hue: 0 },
      {
        shape: 'pill',
        top: heroColor(0),
        side: shade(heroColor(0), 0.85),
        front: shade(heroColor(0), 1.25),
        mark: 'face',
      },
    ],
    [
      'beach',
      { color: 'snow' },
      { shape: 'slab', top: '#faf3ba', side: '#b8b4a6', edge: '#1f1e19', wave: true },
    ],
    ['beach', { color: 'copper' }, { top: '#b67f4e' }],
    [
      'tech',
      { color: 'cyan' },
      { shape: 'box', top: '#309b93', side: shade('#309b93', 0.78), edge: '#062724', dots: true },
    ],
    [
      'door',
      { color: 'lime' },
      { shape: 'exit', top: '#f0ff6a', side: shade('#f0ff6a', 0.72), edge: DARK_INK, mark: 'none' },
    ],
    ['gate', {}, { shape: 'gate', top: '#57cc22', rim: '#57cc22', opacity: 0.35 }],
    ['inverted-gate', { color: 'blue' }, { shape: 'lintel', top: '#3078e8' }],
    ['monster-gate', {}, { spikes: true, rim: DARK_INK }],
    ['magic-mirror', {}, { mark: 'face', front: '#4aa3f7', frontTop: '#ffd92e', yaw: Math.PI / 4 }],
    ['gem', {}, { mark: 'strip', size: [0.45, 0.45, 0.45] }],
    ['empty', {}, { opacity: 0 }],
    ['bush', { color: 'blue' }, { shape: 'bush', top: '#86a3e8', size: modelSizes.bush }],
  ] as const)('should look %s with %j as %j', (kind, options, expected) => {
    expect(elementLook(kind, options)).toMatchObject(expected);
  });

  it('should answer the same look object for the same inputs', () => {
    expect(elementLook('boulder', { color: 'grey' })).toBe(
      elementLook('boulder', { color: 'grey' }),
    );
    expect(elementLook('hero', { hue: 100 })).toBe(elementLook('hero', { hue: 100 }));
  });
});
