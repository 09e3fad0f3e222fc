/**
 * Scripted editing sessions played through the undo history and the change
 * each save carries, as the editor page does. The result is committed as
 * history-replay.json (`npm run history-replay`); the back end's test sends
 * every save to a real database and expects it to hold the page's steps.
 */
import type { HistoryChanges, LevelContent } from '../levels/rules';
import { draftFromLevel, levelFromDraft, sameDraft, type Draft } from '../editor/document/draft';
import { EditHistory, historyDelta, type HistorySnapshot } from '../editor/history/edit-history';
import { sampleLevel } from './levels';

/** An edit, an undo, a redo, a keystroke in the name field, leaving it, or a save round's start. */
type Op = 'edit' | 'undo' | 'redo' | 'endGroup' | 'save' | { name: string };

/** A step as the fixture holds it: its number and the index of its state in `states`. */
interface StepRef {
  step: number;
  state: number;
}

export interface ReplaySave {
  content: LevelContent;
  history: Omit<HistoryChanges, 'write'> & { write: StepRef[] };
  /** The page's held steps and cursor once the save is accepted. */
  held: { steps: StepRef[]; cursor: number };
}

export interface ReplaySession {
  name: string;
  id: string;
  saves: ReplaySave[];
}

export interface HistoryReplay {
  sessions: ReplaySession[];
  /** Every distinct state, referred to by index. */
  states: Draft[];
}

const repeat = (times: number, ops: Op[]): Op[] => Array.from({ length: times }, () => ops).flat();

const SESSIONS: [string, Op[]][] = [
  [
    'undo and redo',
    [
      ...repeat(5, ['edit', 'save']),
      'undo',
      'save',
      'undo',
      'save',
      'redo',
      'save',
      'edit',
      'save',
    ],
  ],
  [
    'undo twice then edit',
    [...repeat(5, ['edit', 'save']), 'undo', 'undo', 'save', 'edit', 'save', 'edit', 'save'],
  ],
  [
    'a name group',
    [
      'edit',
      'save',
      { name: 'a' },
      'save',
      { name: 'ab' },
      'save',
      { name: 'abc' },
      'save',
      'endGroup',
      { name: 'abcd' },
      { name: 'abc' },
      'save',
      { name: '' },
      'save',
      'endGroup',
      'undo',
      'save',
      'edit',
      'save',
    ],
  ],
  ['150 edits', repeat(150, ['edit', 'save'])],
  [
    'type, undo, type during a save',
    [
      'edit',
      'save',
      'edit',
      'save',
      'undo',
      'edit',
      'save',
      'edit',
      'undo',
      'edit',
      'save',
      'undo',
      'undo',
      'save',
      'edit',
      'edit',
      'save',
    ],
  ],
];

/** The session's level id: one per session, so each has a level of its own. */
const sessionId = (n: number) => `0190a1b2-c3d4-7e5f-8a6b-${String(n + 1).padStart(12, '0')}`;

export function historyReplay(): HistoryReplay {
  const states: Draft[] = [];
  const index = new Map<string, number>();
  const ref = (draft: Draft) => {
    const text = JSON.stringify(draft);
    let n = index.get(text);
    if (n === undefined) {
      n = states.length;
      states.push(draft);
      index.set(text, n);
    }
    return n;
  };
  let edits = 0;
  const sessions = SESSIONS.map(([name, ops], n): ReplaySession => {
    const id = sessionId(n);
    const history = new EditHistory<Draft>(draftFromLevel(sampleLevel({ id })), sameDraft);
    let kept: HistorySnapshot<Draft> | null = null;
    const saves: ReplaySave[] = [];
    for (const op of ops) {
      if (op === 'edit') {
        edits++;
        // Sun and camera walk their ranges, so every edit differs from the state before it.
        history.change({
          ...history.present,
          sun: 6 + (edits % 48) * 0.25,
          camera: 30 + (edits % 13) * 5,
        });
      } else if (op === 'undo') history.undo();
      else if (op === 'redo') history.redo();
      else if (op === 'endGroup') history.endGroup();
      else if (op === 'save') {
        const snapshot = history.snapshot;
        const delta = historyDelta(kept, snapshot);
        kept = snapshot;
        saves.push({
          content: levelFromDraft(snapshot.steps[snapshot.index].state, id, 'Untitled level'),
          history: {
            ...delta,
            write: delta.write.map((s) => ({ step: s.step, state: ref(s.state as Draft) })),
          },
          held: {
            steps: snapshot.steps.map((s) => ({ step: s.step, state: ref(s.state) })),
            cursor: snapshot.steps[snapshot.index].step,
          },
        });
      } else history.change({ ...history.present, name: op.name }, 'name');
    }
    return { name, id, saves };
  });
  return { sessions, states };
}
