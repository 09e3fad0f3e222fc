// A stand-in for the application's web service, for tests: sign-in with a
// PKCE check, the user record, the nickname, sign-out and usage events, on
// 127.0.0.1 over plain http.
//
//   node testing/fake-web-service.mjs [--port N] [--session TOKEN=NICKNAME]...
//
// prints "listening http://127.0.0.1:PORT" once it accepts requests, and
// runs until it is ended. Tests in Node can import `startFakeWebService`.
//
// Test controls (not part of the real service):
//   POST /__fake/session {token, user?}  keeps a session for that token
//   POST /__fake/config {startError?, meStatus?, takenNicknames?, update?, downloads?}
//        update: {status?, body?} answers GET /api/update/... (204 without it)
//        downloads: {NAME: {path, contentLength?, pieceSize?, paceMs?, cutAfter?, stallAfter?}}
//          serves the file at `path` as GET /__fake/download/NAME: with a
//          Content-Length header unless contentLength is false (a number is
//          announced instead of the file's size, which may be wrong), in pieces of
//          pieceSize bytes pacing paceMs between them, cut off (connection
//          destroyed) or stalled for good once cutAfter / stallAfter bytes are out
//   GET  /__fake/requests                every request seen so far
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { pathToFileURL } from 'node:url';

const MAX_BODY = 64 * 1024;

function base64url(bytes) {
  return Buffer.from(bytes).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function makeUser(n, nickname = null) {
  return { id: `user-${n}`, nickname, steam: { id: `7656119800000000${n}`, personaName: `Player ${n}`, avatarUrl: null } };
}

export async function startFakeWebService({ port = 0, sessions = {} } = {}) {
  const state = {
    codes: new Map(), // code -> {challenge, user}
    tokens: new Map(), // token -> user
    requests: [],
    config: { startError: null, meStatus: null, takenNicknames: ['taken'], update: null, downloads: {} },
    users: 0,
  };
  for (const [token, nickname] of Object.entries(sessions)) {
    state.tokens.set(token, makeUser(++state.users, nickname || null));
  }

  const server = createServer((req, res) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        reply(res, req, 413, { error: 'too_large' });
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (size > MAX_BODY) return;
      handle(state, req, res, Buffer.concat(chunks).toString('utf8'));
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const url = `http://127.0.0.1:${server.address().port}`;
  return {
    url,
    state,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

function cors(req) {
  return {
    'Access-Control-Allow-Origin': req.headers.origin ?? '*',
    'Access-Control-Allow-Headers': 'authorization, content-type',
    'Access-Control-Allow-Methods': 'GET, POST, PUT, OPTIONS',
    Vary: 'Origin',
  };
}

function reply(res, req, status, body, headers = {}) {
  const text = body === undefined ? '' : JSON.stringify(body);
  res.writeHead(status, {
    ...cors(req),
    ...(body === undefined ? {} : { 'Content-Type': 'application/json' }),
    'Cache-Control': 'no-store',
    'Content-Length': Buffer.byteLength(text),
    ...headers,
  });
  res.end(text);
}

// Writes the file piece by piece, as a slow or broken server would.
function sendDownload(res, download) {
  const bytes = readFileSync(download.path);
  const headers = { 'Content-Type': 'application/octet-stream', 'Cache-Control': 'no-store' };
  if (typeof download.contentLength === 'number') headers['Content-Length'] = download.contentLength;
  else if (download.contentLength !== false) headers['Content-Length'] = bytes.length;
  res.writeHead(200, headers);
  const pieceSize = download.pieceSize ?? 64 * 1024;
  const pace = download.paceMs ?? 0;
  let at = 0;
  const next = () => {
    if (download.cutAfter !== undefined && at >= download.cutAfter) return res.destroy();
    if (download.stallAfter !== undefined && at >= download.stallAfter) return;
    if (at >= bytes.length) return res.end();
    let end = Math.min(at + pieceSize, bytes.length);
    for (const limit of [download.cutAfter, download.stallAfter]) {
      if (limit !== undefined && at < limit) end = Math.min(end, limit);
    }
    const piece = bytes.subarray(at, end);
    at = end;
    const more = res.write(piece);
    const go = () => (pace > 0 ? setTimeout(next, pace) : setImmediate(next));
    if (more) go();
    else res.once('drain', go);
  };
  next();
}

function bearer(req) {
  const header = req.headers.authorization ?? '';
  return header.startsWith('Bearer ') ? header.slice(7) : '';
}

function parseJson(text) {
  try {
    return { ok: true, value: text === '' ? null : JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

function nicknameProblem(nickname) {
  if (typeof nickname !== 'string') return 'not_text';
  const length = [...nickname].length;
  if (length < 2) return 'too_short';
  if (length > 24) return 'too_long';
  if (/[\u0000-\u001f\u007f]/.test(nickname)) return 'bad_characters';
  return null;
}

function handle(state, req, res, text) {
  const url = new URL(req.url, 'http://127.0.0.1');
  const path = url.pathname;
  state.requests.push({
    method: req.method,
    path,
    query: url.search,
    authorization: req.headers.authorization ?? null,
    accept: req.headers.accept ?? null,
    userAgent: req.headers['user-agent'] ?? null,
    at: Date.now(),
    body: text,
  });
  if (req.method === 'OPTIONS') return reply(res, req, 204);
  const body = parseJson(text);
  if (!body.ok) return reply(res, req, 400, { error: 'bad_json' });
  const route = `${req.method} ${path}`;
  if (req.method === 'GET' && path.startsWith('/api/update/')) {
    const update = state.config.update;
    if (!update) return reply(res, req, 204);
    return reply(res, req, update.status ?? 200, update.body);
  }
  if (req.method === 'GET' && path.startsWith('/__fake/download/')) {
    const download = state.config.downloads[decodeURIComponent(path.slice('/__fake/download/'.length))];
    if (!download) return reply(res, req, 404, { error: 'not_found' });
    return sendDownload(res, download);
  }

  switch (route) {
    case 'GET /auth/steam/start': {
      const returnState = url.searchParams.get('state');
      const challenge = url.searchParams.get('challenge');
      const port = url.searchParams.get('port') ?? '';
      if (!returnState || !challenge || !/^[0-9]{1,5}$/.test(port) || +port < 1 || +port > 65535) {
        return reply(res, req, 400, { error: 'bad_start' });
      }
      const back = new URL(`http://127.0.0.1:${port}/callback`);
      back.searchParams.set('state', returnState);
      if (state.config.startError) {
        back.searchParams.set('error', state.config.startError);
      } else {
        const code = base64url(randomBytes(16));
        state.codes.set(code, { challenge, user: makeUser(++state.users) });
        back.searchParams.set('code', code);
      }
      return reply(res, req, 302, undefined, { Location: back.toString() });
    }
    case 'POST /auth/token': {
      const { code, verifier } = body.value ?? {};
      const issued = typeof code === 'string' ? state.codes.get(code) : undefined;
      if (!issued || typeof verifier !== 'string') return reply(res, req, 400, { error: 'invalid_grant' });
      state.codes.delete(code);
      const expected = base64url(createHash('sha256').update(verifier, 'utf8').digest());
      if (expected !== issued.challenge) return reply(res, req, 400, { error: 'invalid_grant' });
      const token = base64url(randomBytes(24));
      state.tokens.set(token, issued.user);
      return reply(res, req, 200, { token, user: issued.user });
    }
    case 'GET /api/me': {
      if (state.config.meStatus) return reply(res, req, state.config.meStatus, { error: 'configured' });
      const user = state.tokens.get(bearer(req));
      if (!user) return reply(res, req, 401, { error: 'unauthorized' });
      return reply(res, req, 200, { user });
    }
    case 'POST /auth/sign-out': {
      state.tokens.delete(bearer(req));
      return reply(res, req, 204);
    }
    case 'PUT /api/me/nickname': {
      const user = state.tokens.get(bearer(req));
      if (!user) return reply(res, req, 401, { error: 'unauthorized' });
      const nickname = body.value?.nickname;
      const problem = nicknameProblem(nickname);
      if (problem) return reply(res, req, 400, { error: 'nickname_invalid', reason: problem });
      if (state.config.takenNicknames.includes(nickname)) return reply(res, req, 409, { error: 'nickname_taken' });
      user.nickname = nickname;
      return reply(res, req, 200, { user });
    }
    case 'POST /api/events':
      return reply(res, req, 204);
    case 'POST /__fake/session': {
      const { token, user } = body.value ?? {};
      if (typeof token !== 'string' || token === '') return reply(res, req, 400, { error: 'bad_token' });
      state.tokens.set(token, user ?? makeUser(++state.users));
      return reply(res, req, 204);
    }
    case 'POST /__fake/config':
      Object.assign(state.config, body.value ?? {});
      return reply(res, req, 204);
    case 'GET /__fake/requests':
      return reply(res, req, 200, state.requests);
    default:
      return reply(res, req, 404, { error: 'not_found' });
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const args = process.argv.slice(2);
  let port = 0;
  const sessions = {};
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--session') {
      const [token, nickname = ''] = String(args[++i]).split('=');
      sessions[token] = nickname;
    } else {
      console.error(`unknown argument ${args[i]}`);
      process.exit(2);
    }
  }
  const service = await startFakeWebService({ port, sessions });
  process.stdout.write(`listening ${service.url}\n`);
  const stop = () => service.close().then(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}
