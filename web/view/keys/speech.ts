/**
 * The view's spoken texts and when they are said. Texts about a selection,
 * a copy or a pick are said at once. Texts that report an edit of the level
 * wait until the editor hands back changed inputs: the editor may refuse an
 * edit the view allowed, and a screen-reader user must not hear of a change
 * that never happened. Such a text is dropped when the view's record of the
 * sent edit ends while the inputs are still the very values it was sent with.
 */
import { Injectable, inject } from '@angular/core';
import { LiveAnnouncer } from '@angular/cdk/a11y';

import { objectInSpot, type Cell, type Draft, type Spot } from '../../editor/document/public-api';
import type { LevelObject, Slab } from '../../levels/rules';
import { sectionAt } from './sections';
import { describeObject, describeSection } from './texts';

/** What to say: a text, or the description of an object or section as the inputs then hold it. */
export type Speech =
  | { readonly kind: 'text'; readonly text: string }
  | { readonly kind: 'object'; readonly spot: Spot }
  | { readonly kind: 'section'; readonly cell: Cell; readonly top: number };

/** The two inputs an edit changes, by identity. */
export interface EditInputs {
  readonly slabs: readonly Slab[];
  readonly objects: readonly LevelObject[];
}

/** A text waiting for the answer to the edit it reports. */
export interface HeldSpeech {
  readonly speech: Speech;
  readonly sent: EditInputs;
}

export function holdSpeech(speech: Speech, sent: EditInputs): HeldSpeech {
  return { speech, sent };
}

/** The text of a speech for the level as it now is; null when its subject is gone. */
export function speechText(draft: Draft, speech: Speech): string | null {
  switch (speech.kind) {
    case 'text':
      return speech.text;
    case 'object': {
      const object = objectInSpot(draft, speech.spot);
      return object === null ? null : describeObject(object);
    }
    case 'section': {
      const section = sectionAt(draft, speech.cell, speech.top);
      return section === null ? null : describeSection(section.look, section.cells[0], section.top);
    }
  }
}

/**
 * After a render: each held text whose inputs changed is said (when its
 * subject still resolves); one whose inputs stayed is kept while the sent
 * record stands and dropped once it has ended.
 */
export function releaseHeld(
  held: readonly HeldSpeech[],
  draft: Draft,
  sentStands: boolean,
): { say: string[]; held: HeldSpeech[] } {
  const say: string[] = [];
  const kept: HeldSpeech[] = [];
  for (const h of held) {
    const unchanged = h.sent.slabs === draft.slabs && h.sent.objects === draft.objects;
    if (unchanged) {
      if (sentStands) kept.push(h);
      continue;
    }
    const text = speechText(draft, h.speech);
    if (text !== null) say.push(text);
  }
  return { say, held: kept };
}

/** Held texts follow the area's origin as the selection does. */
export function shiftHeld(held: readonly HeldSpeech[], dx: number, dy: number): HeldSpeech[] {
  if (dx === 0 && dy === 0) return [...held];
  return held.map((h) => {
    const s = h.speech;
    if (s.kind === 'object')
      return { ...h, speech: { ...s, spot: { ...s.spot, x: s.spot.x + dx, y: s.spot.y + dy } } };
    if (s.kind === 'section')
      return { ...h, speech: { ...s, cell: { x: s.cell.x + dx, y: s.cell.y + dy } } };
    return h;
  });
}

/** Where the view's texts go; tests record them. */
export interface ViewSpeaker {
  say(text: string): void;
}

/** The page's polite live announcer. */
@Injectable({ providedIn: 'root' })
export class LiveViewSpeaker implements ViewSpeaker {
  private readonly announcer = inject(LiveAnnouncer);
  /** Resolves once the text is in the live region. */
  say(text: string): Promise<void> {
    return this.announcer.announce(text, 'polite');
  }
}
