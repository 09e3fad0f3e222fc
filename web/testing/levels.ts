/** Small levels for tests: a valid one to start from, and screenshots of the kinds the rules tell apart. */
import type { LevelContent } from '../levels/rules';

/** A 3 × 2 level on water: floors at top 0, one wall at top 1, a hero, a gate and a boulder. */
export function sampleLevel(overrides: Partial<LevelContent> = {}): LevelContent {
  return {
    format: 2,
    id: '0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b',
    name: 'Sample',
    size: { columns: 3, rows: 2 },
    empty: 'water',
    sun: 16.5,
    blocks: [
      { top: 0, rows: ['cmp', 'cc '] },
      { top: 1, rows: ['  H', '   '] },
    ],
    objects: [
      { kind: 'gate', x: 0, y: 0, z: 0, facing: 'north', color: 'blue' },
      { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'east' },
      { kind: 'boulder', x: 2, y: 1, z: 0, facing: 'north' },
    ],
    ...overrides,
  };
}

function base64(bytes: Uint8Array): string {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text);
}

/** A screenshot data URL whose bytes begin an AVIF of `brand`, `size` bytes long. */
export function screenshotUrl(size = 32, brand = 'avif'): string {
  const bytes = new Uint8Array(size);
  const head = [
    0,
    0,
    0,
    0x1c,
    ...[...'ftyp'].map((c) => c.charCodeAt(0)),
    ...[...brand].map((c) => c.charCodeAt(0)),
  ];
  bytes.set(head.slice(0, size));
  return 'data:image/avif;base64,' + base64(bytes);
}
