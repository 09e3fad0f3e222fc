import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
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
