// Where the app's file dialogs open, read from the real GTK dialog: the
// folder its path bar shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { promisify } from 'node:util';

import { dialogUntil, focusedText } from './gtk-dialog.mjs';
import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const run = promisify(execFile);

// Each dialog the app shows, started from the page as its pages start it.
const dialogs = [
  { title: 'Import levels', call: ['level_files_pick', { title: 'Import levels', kind: 'Level (JSON)' }] },
  { title: 'Save level', call: ['level_save_file', { fileName: 'Yard.json', title: 'Save level', kind: 'Level (JSON)', text: '{}' }] },
  { title: 'Choose a folder for the logs', call: ['logs_save', { title: 'Choose a folder for the logs' }] },
];

// The folder a dialog shows: its path bar's checked button.
const shownFolder = (shown) => shown.toggles.find((b) => b.checked)?.name ?? null;

// Escape cancels the dialog; the command's answer tells it has gone. (The
// accessibility tree is not read while the dialog goes: GTK asserts on the
// widgets it is taking down when asked about them.)
async function cancel(app, title) {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
  await run('xdotool', ['windowfocus', stdout.trim().split('\n')[0]]);
  await run('xdotool', ['key', 'Escape']);
  await waitFor(() => app.exec('return window.__dialogDone === true'), { timeout: 20000, interval: 250 });
}

// The lines of the app's log in which GTK complains about a file list.
function treeModelComplaints(home) {
  const log = readFileSync(join(home, '.local', 'share', 'com.tessaloom.desktop', 'logs', 'tessaloom.log'), 'utf8');
  return log.split('\n').filter((line) => line.includes('gtk_tree_model_'));
}

const cases = [
  {
    name: 'the documents folder that user-dirs.dirs names',
    prepare(home) {
      mkdirSync(join(home, 'Papers'));
      mkdirSync(join(home, '.config'), { recursive: true });
      writeFileSync(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Papers"\n');
      return 'Papers';
    },
  },
  { name: 'the home folder when no documents folder is set', prepare: (home) => basename(home) },
  {
    name: 'the home folder when the documents folder is missing',
    prepare(home) {
      mkdirSync(join(home, '.config'), { recursive: true });
      writeFileSync(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Gone"\n');
      return basename(home);
    },
  },
];

for (const { name, prepare } of cases) {
  test(`file dialogs open in ${name}, never in the working folder`, async (t) => {
    const home = mkdtempSync(join(tmpdir(), 'tessaloom-dialogs-'));
    const folder = prepare(home);
    assert.notEqual(folder, basename(process.cwd()));
    // The file chooser keeps its last mode in GSettings; a key file in this home starts it fresh.
    const app = await launch({ home, env: { GSETTINGS_BACKEND: 'keyfile' } });
    t.after(() => app.close());
    for (const { title, call } of dialogs) {
      await app.exec(`window.__dialogDone = false;
        window.__TESSALOOM__.invoke(arguments[0], arguments[1]).finally(() => { window.__dialogDone = true; });
        return null;`, ...call);
      const shown = await dialogUntil(title, (d) => d.buttons.includes('Cancel') && shownFolder(d) !== null, 'a folder');
      assert.equal(shownFolder(shown), folder, title);
      await cancel(app, title);
    }
    // Opening and closing the dialogs leaves no file chooser assertion in the
    // log. (Other GTK and ATK complaints can come from the accessibility
    // bridge answering this test's own reads.)
    assert.deepEqual(treeModelComplaints(home), []);
  });
}

// A person types a path into the dialog's location field, and the folder it
// names isn't there: each key after it used to leave an assertion in the log.
test('typing a path into a missing folder in a file dialog leaves the log clean', async (t) => {
  const home = mkdtempSync(join(tmpdir(), 'tessaloom-dialogs-'));
  const app = await launch({ home, env: { GSETTINGS_BACKEND: 'keyfile' } });
  t.after(() => app.close());
  const [{ title, call }] = dialogs;
  await app.exec(`window.__dialogDone = false;
    window.__TESSALOOM__.invoke(arguments[0], arguments[1]).finally(() => { window.__dialogDone = true; });
    return null;`, ...call);
  await dialogUntil(title, (d) => d.buttons.includes('Cancel') && shownFolder(d) !== null, 'a folder');
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
  const window = stdout.trim().split('\n')[0];
  await run('xdotool', ['windowfocus', window]);
  await run('xdotool', ['key', 'ctrl+l']);
  await dialogUntil(title, (d) => focusedText(d) !== null, 'a location field with the focus');
  const typed = join(home, 'Gone', 'deeper', 'level.json');
  await run('xdotool', ['key', 'ctrl+a']);
  await run('xdotool', ['type', '--delay', '20', typed]);
  await dialogUntil(title, (d) => focusedText(d) === typed, `the typed path ${typed}`);
  // Escape doesn't close the dialog while its location field holds a path; the Cancel button's mnemonic does.
  await run('xdotool', ['key', 'alt+c']);
  await waitFor(() => app.exec('return window.__dialogDone === true'), { timeout: 20000, interval: 250 });
  assert.deepEqual(treeModelComplaints(home), []);
});
