import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { startFakeWebService } = await import(join(here, '..', 'testing', 'fake-web-service.mjs'));
const apiUrl = process.env.TESSALOOM_API_URL;

const keyring = ['service', 'com.tessaloom.desktop', 'user', 'session'];

test('a session kept in the keyring is restored through the web service', { skip: !apiUrl && 'no test web service' }, async (t) => {
  const port = Number(new URL(apiUrl).port);
  const service = await startFakeWebService({ port, sessions: { 'kept-token-1': 'Wren' } });
  t.after(() => service.close());
  execFileSync('secret-tool', ['store', '--label=Tessaloom session', ...keyring], { input: 'kept-token-1' });
  t.after(() => execFileSync('secret-tool', ['clear', ...keyring]));

  const app = await launch();
  t.after(() => app.close());
  await waitFor(async () => {
    const seen = await (await fetch(`${apiUrl}/__fake/requests`)).json();
    return seen.some((r) => r.method === 'GET' && r.path === '/api/me' && r.authorization === 'Bearer kept-token-1');
  });
  assert.deepEqual(await app.invoke('session_token_load'), { ok: 'kept-token-1' });
});

// A session bus of its own whose keyring has never been unlocked: storing a
// secret asks, on the virtual display, to create a keyring, and nobody
// answers. The keyring and its prompter are started by the bus and end with it.
async function startUnansweredKeyringBus() {
  const root = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-bus-'));
  mkdirSync(join(root, 'data'));
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    env: { ...process.env, XDG_RUNTIME_DIR: root, XDG_DATA_HOME: join(root, 'data') },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    daemon.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    daemon.on('exit', (code) => reject(new Error(`dbus-daemon ended with ${code}`)));
  });
  return {
    address,
    close() {
      daemon.kill('SIGTERM');
      rmSync(root, { recursive: true, force: true });
    },
  };
}

test('a keyring that does not answer holds only the token commands', async (t) => {
  const bus = await startUnansweredKeyringBus();
  t.after(() => bus.close());
  const app = await launch({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  t.after(() => app.close());

  await app.exec(`
    const bridge = window.__TESSALOOM__;
    window.__saveAnswered = false;
    bridge.invoke('session_token_save', { token: 'unkept-1' }).finally(() => { window.__saveAnswered = true; });
    for (let i = 0; i < 20; i++) bridge.invoke('session_token_load').catch(() => {});
    return true;`);
  // Another command answers while the save still waits for the keyring: had
  // it queued behind the keyring's commands, the save would have answered
  // first. The order says so on any machine; a time limit would not.
  const status = await app.invoke('game_status');
  assert.ok(status.ok, JSON.stringify(status));
  assert.equal(await app.exec('return window.__saveAnswered'), false, 'the save still waits for the keyring');
});
