import { describe, expect, it } from 'vitest';

import committed from './history-replay.json';
import { historyReplay, type HistoryReplay } from './history-replay';

// The page's half of the replay; the back end's test sends the same saves to a database.
describe('the history replay', () => {
  it('should be what the page makes of the scripted sessions', () => {
    expect(JSON.parse(JSON.stringify(historyReplay()))).toEqual(
      committed as unknown as HistoryReplay,
    );
  });

  it('should hold consecutive steps after every save, the cursor among them', () => {
    for (const session of historyReplay().sessions) {
      for (const [n, save] of session.saves.entries()) {
        const numbers = save.held.steps.map((s) => s.step);
        expect(numbers, `${session.name} save ${n}`).toEqual(numbers.map((_, i) => numbers[0] + i));
        expect([save.history.first, save.history.last]).toEqual([numbers[0], numbers.at(-1)]);
        expect(numbers).toContain(save.held.cursor);
      }
    }
  });
});
