/** Writes the level corpus to web/testing/level-corpus.json: `npm run level-corpus`. */
import { writeFileSync } from 'node:fs';

declare const process: { argv: string[] };

import { levelCorpus } from './level-corpus';

const path = process.argv[2];
writeFileSync(path, JSON.stringify(levelCorpus(), null, 1) + '\n');
console.log(`wrote ${path}`);
