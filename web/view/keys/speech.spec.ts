import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import type { LevelObject, Slab } from '../../levels/rules';
import { viewDraft } from './key-table';
import { LiveViewSpeaker, holdSpeech, releaseHeld, shiftHeld } from './speech';

const slabs: Slab[] = [{ top: 0, rows: ['ccc'] }];
const HERO: LevelObject = { kind: 'warrior', x: 0, y: 0, z: 0, facing: 'north' };
const area = { x: 0, y: 0, columns: 3, rows: 1 };
const before = viewDraft(slabs, area, 'void', [HERO]);
const movedHero = viewDraft(slabs, area, 'void', [{ ...HERO, x: 1 }]);

describe('texts that report an edit', () => {
  const moved = holdSpeech({ kind: 'text', text: '2 items moved' }, before);
  const described = holdSpeech(
    { kind: 'object', spot: { x: 1, y: 0, z: 0, layer: 'standing' } },
    before,
  );

  it('should be said once the editor hands back changed inputs', () => {
    expect(releaseHeld([moved, described], movedHero, true)).toEqual({
      say: ['2 items moved', 'Warrior, facing north, column 2, row 1, height 0'],
      held: [],
    });
  });

  it('should wait while the sent record stands with the inputs unchanged', () => {
    const same = viewDraft(before.slabs, area, 'void', before.objects);
    expect(releaseHeld([moved], same, true)).toEqual({ say: [], held: [moved] });
  });

  it('should be dropped when the sent record ends with the inputs unchanged', () => {
    // The editor refused the edit: it answered the very same level.
    const same = viewDraft(before.slabs, area, 'void', before.objects);
    expect(releaseHeld([moved, described], same, false)).toEqual({ say: [], held: [] });
  });

  it('should say nothing for a description whose subject never arrived', () => {
    const other = viewDraft([{ top: 0, rows: ['cmc'] }], area, 'void', [HERO]);
    expect(releaseHeld([described], other, true)).toEqual({ say: [], held: [] });
  });

  it('should follow the area as the selection does', () => {
    const [shifted] = shiftHeld([described], 2, 0);
    expect(shifted.speech).toEqual({
      kind: 'object',
      spot: { x: 3, y: 0, z: 0, layer: 'standing' },
    });
  });
});

describe('the live speaker', () => {
  it("should speak politely through the page's live announcer", async () => {
    await TestBed.inject(LiveViewSpeaker).say('Nothing selected');
    const live = document.querySelector('.cdk-live-announcer-element');
    expect(live?.getAttribute('aria-live')).toBe('polite');
    expect(live?.textContent).toBe('Nothing selected');
  });
});
