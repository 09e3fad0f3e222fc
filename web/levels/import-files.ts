/** Importing picked files: each judged alone, the good ones stored. */
import type { ImportOutcome, ImportProblem } from './import-problems';
import type { PickedFile } from './level-transfer';
import type { LevelStore } from './level-store';
import { importLevel, parseImport } from './transfer';

/** Stores every picked file that holds a level; `counted` is told of each stored one. */
export async function importPicked(
  files: readonly PickedFile[],
  store: LevelStore,
  counted: () => void,
): Promise<ImportOutcome> {
  const imported: string[] = [];
  const failed: ImportProblem[] = [];
  for (const file of files) {
    if (file.text === undefined) {
      failed.push({ name: file.name, why: file.error === 'too_large' ? 'invalid' : 'unreadable' });
      continue;
    }
    let content: ReturnType<typeof parseImport>;
    try {
      content = parseImport(file.text);
    } catch (e) {
      console.error("Couldn't read a picked file as a level.", e);
      content = 'invalid';
    }
    if (typeof content === 'string') {
      failed.push({ name: file.name, why: content });
      continue;
    }
    try {
      const record = await importLevel(store, content);
      imported.push(record.content.name);
      counted();
    } catch (e) {
      console.error("Couldn't import a picked file.", e);
      failed.push({ name: file.name, why: 'failed' });
    }
  }
  return { imported, failed };
}
