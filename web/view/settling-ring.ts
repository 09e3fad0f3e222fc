/**
 * A selected section dropped somewhere else is selected at its new place
 * at once, but until the editor hands the level back that place is empty
 * (or holds the section's old self), and after it the blocks still glide
 * in. Meanwhile the ring that travels with the blocks (the motion's) is
 * the selection's outline, so the gold follows the blocks drawn apart.
 */
import type { OutlineSubject, OutlineSubjects } from './level-view-outlines';
import type { Ring } from './motion/motion';

const ringKey = (ring: Ring) => `${ring.top}:${ring.cells.map((c) => `${c.x},${c.y}`).join(' ')}`;

/** The subjects with the selection's rings taken by `ring`; its objects stay. */
export function withRing(subjects: OutlineSubjects, ring: Ring): OutlineSubjects {
  const moving: OutlineSubject = { kind: 'cells', cells: ring.cells, top: ring.top, ghost: false };
  const kept = subjects.selected.filter((s) => s.kind !== 'cells' || s.ghost);
  return { selected: [...kept, moving], hover: subjects.hover };
}

/**
 * Keeps the same record while the subjects and the ring's cells stay, as
 * the outlines rebuild their masks only when what they are given changes;
 * the motion hands a new ring record every frame.
 */
export class SettlingRing {
  private last: { of: OutlineSubjects; key: string; subjects: OutlineSubjects } | null = null;

  subjects(
    subjects: OutlineSubjects,
    ring: Ring | null,
    sectionSelected: boolean,
  ): OutlineSubjects {
    if (ring === null || !sectionSelected) return subjects;
    const key = ringKey(ring);
    const last = this.last;
    if (last !== null && last.of === subjects && last.key === key) return last.subjects;
    const next = withRing(subjects, ring);
    this.last = { of: subjects, key, subjects: next };
    return next;
  }
}
