import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';

import { launch } from './harness.mjs';
import { sendDeleteWindow } from './wm-close.mjs';

// The tests that leave the app running and on its page share one start of it.
let shared = null;
after(() => shared?.close());
const sharedApp = async () => (shared ??= await launch());

// First, while no other app's window has the same title to confuse the close.
test('a main page that follows its close request still closes on its close button', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const listened = await app.execAsync(`
    await window.__TESSALOOM__.listen('window-close-requested', () => {});
    return true;`);
  assert.deepEqual(listened, { ok: true });
  await sendDeleteWindow('Tessaloom');
  assert.equal(await app.exitCode(), 0);
});

test('the main window loads the app page and answers commands by name', async () => {
  const app = await sharedApp();

  assert.equal(await app.exec('return window.__TESSALOOM__.label'), 'main');
  assert.match(await app.url(), /^tessaloom:\/\/localhost\//);

  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
  assert.deepEqual(await app.invoke('web_page_open', {}), {
    err: 'invalid args `url` for command `web_page_open`: command web_page_open missing required key url',
  });
  assert.deepEqual(await app.invoke('web_page_open', { url: 'http://example.com/' }), { err: 'not a web page' });
  assert.deepEqual(await app.invoke('plugin:window|set_size', { width: 10 }), {
    err: 'Command plugin:window|set_size not allowed by ACL',
  });
  assert.deepEqual(await app.invoke('plugin:window|close', {}), {
    err: 'Command plugin:window|close not allowed by ACL',
  });
  assert.deepEqual(await app.invoke('web_page_open', { url: 'HTTPS://Example.COM/a?b=1' }), { ok: null });
  assert.deepEqual(app.opened(), ['https://example.com/a?b=1']);
});

test('a page cannot navigate away from the app origin', async () => {
  const app = await sharedApp();
  await app.exec("location.href = 'https://example.com/'; return null;");
  await sleep(1000);
  assert.match(await app.url(), /^tessaloom:\/\/localhost\//);
  assert.equal(await app.exec('return window.__TESSALOOM__.label'), 'main');
});

test('a document path that names no file gets the document', async () => {
  const app = await sharedApp();
  const answer = await app.execAsync(`
    const page = await fetch('/editor/0190d7a4-0000-7000-8000-000000000000');
    const script = await fetch('/first-paint.js');
    return [page.status, page.headers.get('Content-Type'), (await page.text()).includes('<app-root>'),
            page.headers.get('Content-Security-Policy'), script.headers.get('Content-Type')];`);
  const [status, type, isDocument, csp, scriptType] = answer.ok;
  assert.equal(status, 200);
  assert.equal(type, 'text/html');
  assert.equal(isDocument, true);
  assert.match(csp, /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+; style-src/);
  assert.equal(scriptType, 'text/javascript');
});

test('a command address that is loaded rather than posted runs nothing', async () => {
  const app = await sharedApp();
  const answer = await app.execAsync(`
    const got = await fetch('/__ipc/app_exit').then((r) => 'answered ' + r.status, () => 'refused');
    const img = new Image();
    await new Promise((resolve) => { img.onload = img.onerror = resolve; img.src = '/__ipc/app_exit'; });
    return got;`);
  assert.equal(answer.ok, 'refused');
  await sleep(500);
  assert.equal(await app.exec('return window.__TESSALOOM__.label'), 'main');
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
});

test('only the bridge runs commands: a form or a plain fetch of the page runs nothing', async () => {
  const app = await sharedApp();
  await app.exec(`
    const form = document.createElement('form');
    form.method = 'post';
    form.action = '/__ipc/app_exit';
    document.body.appendChild(form);
    form.submit();
    return null;`);
  const fetched = await app.execAsync(`
    return await fetch('/__ipc/app_exit', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' })
      .then((r) => 'answered ' + r.status, () => 'refused');`);
  assert.equal(fetched.ok, 'refused');
  await sleep(1000);
  assert.doesNotMatch(await app.url(), /__ipc/);
  assert.equal(await app.exec('return window.__TESSALOOM__.label'), 'main');
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
});

test('bodies and names that are not UTF-8 JSON text are answered with a string, and the app lives on', async () => {
  const app = await sharedApp();
  // As a conformance suite has them: a byte that is never UTF-8, Latin-1, an
  // overlong form, a surrogate, a truncated sequence, UTF-16 with its byte
  // order mark, an emoji that the parser stops inside of.
  const bodies = [
    '22ff22',
    '7b226964223a22636166e9227d',
    '22c0af22',
    '22eda08022',
    '22e282',
    'feff007b007d',
    '5b74f09f99825d',
  ];
  const calls = [
    ...['level_get', 'session_token_save', 'log_page'].flatMap((name) => bodies.map((hex) => [name, hex])),
    ['%FF%FE', '7b7d'],
  ];
  const answers = await app.execAsync(`
    const answers = [];
    for (const [name, hex] of ${JSON.stringify(calls)}) {
      const res = await fetch('/__ipc/' + name, {
        method: 'POST',
        headers: { 'X-Tessaloom-Bridge': '1', 'Content-Type': 'application/json' },
        body: new Uint8Array(hex.match(/../g).map((h) => parseInt(h, 16))),
      });
      let answer;
      try {
        answer = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(await res.arrayBuffer()));
      } catch (e) {
        answer = 'not UTF-8 JSON: ' + e;
      }
      answers.push([name + ' ' + hex, res.status, typeof answer, answer]);
    }
    return answers;`);
  assert.equal(answers.ok?.length, calls.length, JSON.stringify(answers));
  for (const [what, status, kind, answer] of answers.ok) {
    assert.deepEqual([status, kind], [400, 'string'], `${what}: ${answer}`);
    assert.doesNotMatch(answer, /last read/, what);
  }
  assert.equal(answers.ok.at(-1)[3], 'Command \uFFFD\uFFFD not found');
  assert.equal(await app.exec('return window.__TESSALOOM__.label'), 'main');
  assert.deepEqual(await app.invoke('level_list', {}), { ok: [] });
});

test("window.close() in the main page leaves the program running", async () => {
  const app = await sharedApp();
  await app.exec('window.close(); return null;');
  await sleep(1000);
  assert.equal(await app.exec('return window.__TESSALOOM__.label'), 'main');
  assert.deepEqual(await app.invoke('nope'), { err: 'Command nope not found' });
});

test('app_exit ends the process with exit code 0', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  app.invoke('app_exit').catch(() => {});
  assert.equal(await app.exitCode(), 0);
});
