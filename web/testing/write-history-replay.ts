/** Writes the history replay to web/testing/history-replay.json: `npm run history-replay`. */
import { writeFileSync } from 'node:fs';

declare const process: { argv: string[] };

import { historyReplay } from './history-replay';

const path = process.argv[2];
writeFileSync(path, JSON.stringify(historyReplay()) + '\n');
console.log(`wrote ${path}`);
