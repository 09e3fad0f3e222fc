/** The empty look and the header values the page sets. */
import {
  isOpenWater,
  isRock,
  isWaterOnlyKind,
  standingIndex,
  type EmptyLook,
  type LevelObject,
} from '../../levels/rules';
import { ridersOf, settleDraft, type Draft } from '../document/public-api';

const BEACH = /[sgtw]/;

/** The objects that can only be where they are on water, with what rides on them. */
export function waterOnlyObjects(draft: Draft): LevelObject[] {
  const index = standingIndex(draft.slabs, []);
  const needy = draft.objects.filter(
    (o) =>
      isWaterOnlyKind(o.kind) ||
      ((isRock(o.kind) || o.kind === 'skip-stone') &&
        isOpenWater(draft.slabs, o.x, o.y, o.z, index)),
  );
  const riders = new Set(ridersOf(needy, draft.objects));
  const gone = new Set([...needy, ...riders]);
  return draft.objects.filter((o) => gone.has(o));
}

/** Whether any slab holds a beach look, which needs water around it. */
export function hasBeach(slabs: Draft['slabs']): boolean {
  return slabs.some((slab) => slab.rows.some((row) => BEACH.test(row)));
}

export function setEmptyLook(draft: Draft, look: EmptyLook): Draft {
  if (draft.empty === look) return draft;
  if (look === 'water') return { ...draft, empty: 'water' };
  if (hasBeach(draft.slabs)) return draft;
  const gone = new Set(waterOnlyObjects(draft));
  return settleDraft({
    ...draft,
    empty: 'void',
    objects: gone.size === 0 ? draft.objects : draft.objects.filter((o) => !gone.has(o)),
  });
}

function withField<K extends 'name' | 'sun' | 'fog' | 'camera'>(
  draft: Draft,
  key: K,
  value: Draft[K],
): Draft {
  return draft[key] === value ? draft : { ...draft, [key]: value };
}

export const setDraftName = (draft: Draft, name: string) => withField(draft, 'name', name);
export const setDraftSun = (draft: Draft, sun: number) => withField(draft, 'sun', sun);
export const setDraftFog = (draft: Draft, fog: number) => withField(draft, 'fog', fog);
export const setDraftCamera = (draft: Draft, camera: number) => withField(draft, 'camera', camera);
