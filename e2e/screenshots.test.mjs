import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { deflateSync } from 'node:zlib';

import { dialogUntil, focusedText } from './gtk-dialog.mjs';
import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const run = promisify(execFile);

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])));
  return Buffer.concat([head, body, crc]);
}

/** An 8-bit RGB PNG of one colour. */
function solidPng(width, height, [r, g, b]) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3);
  const rows = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/**
 * The GTK dialog of a pick, found by its title and given the keyboard. There
 * is no window manager on the virtual display: the X focus stays where an
 * earlier app of the session put it (on a window long gone, so typed keys went
 * nowhere), so the dialog is clicked and then given the focus outright, once
 * GTK has laid it out (its buttons show).
 */
async function focusDialog(title) {
  const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`], {
    timeout: 20000,
  });
  const id = stdout.trim().split('\n')[0];
  await dialogUntil(title, (d) => d.buttons.includes('Cancel'), 'its Cancel button');
  const geometry = (await run('xdotool', ['getwindowgeometry', '--shell', id])).stdout;
  const size = (key) => Number(new RegExp(`^${key}=(\\d+)$`, 'm').exec(geometry)[1]);
  await run('xdotool', ['mousemove', '--window', id, String(size('WIDTH') >> 1), String(size('HEIGHT') >> 1)]);
  await run('xdotool', ['click', '1']);
  await run('xdotool', ['windowfocus', id]);
  await waitFor(async () => (await run('xdotool', ['getwindowfocus'])).stdout.trim() === id);
  return id;
}

/** Starts screenshot_pick from the page; its outcome lands in window.__pick. */
async function startPick(app) {
  await app.exec(`
    const T = window.__TESSALOOM__;
    const pick = { messages: [], done: false };
    window.__pick = pick;
    const events = new T.Channel((m) => pick.messages.push(m instanceof Uint8Array ? { bytes: m.length, head: Array.from(m.subarray(4, 12)) } : m));
    T.invoke('screenshot_pick', { title: 'Choose a screenshot', kind: 'Pictures', events }).then(
      (v) => { pick.answer = v; pick.done = true; },
      (e) => { pick.error = e; pick.done = true; });
    return null;`);
}

async function pickOutcome(app) {
  return waitFor(async () => {
    const pick = await app.exec('return window.__pick');
    return pick.done ? pick : null;
  }, { timeout: 60000 });
}

test('screenshot_make answers an AVIF of the fitted canvas PNG, and refuses a JSON body', async (t) => {
  const app = await launch();
  t.after(() => app.close());
  const answer = await app.execAsync(`
    const canvas = document.createElement('canvas');
    canvas.width = 1280;
    canvas.height = 720;
    const g = canvas.getContext('2d');
    g.fillStyle = '#d02020';
    g.fillRect(0, 0, 1280, 360);
    g.fillStyle = '#2040d0';
    g.fillRect(0, 360, 1280, 360);
    const png = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    const avif = await window.__TESSALOOM__.invoke('screenshot_make', new Uint8Array(await png.arrayBuffer()));
    const bitmap = await createImageBitmap(new Blob([avif], { type: 'image/avif' }));
    const refused = await window.__TESSALOOM__.invoke('screenshot_make', { png: [1, 2, 3] }).catch((e) => e);
    return { raw: avif instanceof Uint8Array, width: bitmap.width, height: bitmap.height, refused };`);
  assert.deepEqual(answer, { ok: { raw: true, width: 640, height: 360, refused: 'screenshot_unreadable' } });
  // The picture library tells at info how it goes about its work (each module
  // it loads, each resize it plans): none of that reaches the app's log.
  const log = readFileSync(join(app.home, '.local', 'share', 'com.tessaloom.desktop', 'logs', 'tessaloom.log'), 'utf8');
  assert.deepEqual(log.split('\n').filter((line) => / VIPS: /.test(line)), []);
});

test('screenshot_pick reads the file typed into the real dialog, and Escape cancels', async (t) => {
  // The file chooser keeps its mode (path bar or location field) in GSettings;
  // a key file in this test's own home starts it fresh.
  const app = await launch({ env: { GSETTINGS_BACKEND: 'keyfile' } });
  t.after(() => app.close());
  const picture = join(app.home, 'yard.png');
  writeFileSync(picture, solidPng(900, 300, [30, 160, 60]));

  const title = 'Choose a screenshot';
  await startPick(app);
  await focusDialog(title);
  // The location field is opened first and typed into once it has the focus,
  // since keys typed while it opens are lost; Return, once it holds the whole
  // path, picks the file.
  await run('xdotool', ['key', 'ctrl+l']);
  await dialogUntil(title, (d) => focusedText(d) !== null, 'a focused location field');
  await run('xdotool', ['type', '--delay', '20', picture]);
  await dialogUntil(title, (d) => focusedText(d) === picture, `the path ${picture}`);
  await run('xdotool', ['key', 'Return']);
  const picked = await pickOutcome(app);
  assert.equal(picked.error, undefined);
  assert.equal(picked.answer, true);
  assert.equal(picked.messages.length, 2);
  assert.equal(picked.messages[0], 'encoding');
  assert.ok(picked.messages[1].bytes > 0);
  assert.equal(String.fromCharCode(...picked.messages[1].head), 'ftypavif');

  await startPick(app);
  await focusDialog(title);
  await run('xdotool', ['key', 'Escape']);
  const cancelled = await pickOutcome(app);
  assert.deepEqual({ answer: cancelled.answer, messages: cancelled.messages }, { answer: false, messages: [] });
});
