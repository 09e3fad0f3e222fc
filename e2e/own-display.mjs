// An X server of the test's own (Xvfb on the first free display number), for
// a test that ends the display under the app: the run's common display must
// never go away.
import { spawn } from 'node:child_process';

/** Starts the server; resolves once it takes connections, to its name (":N") and its end. */
export async function startOwnDisplay({ timeout = 30000 } = {}) {
  // -noreset: else the server starts afresh whenever its last client goes,
  // and refuses connections meanwhile.
  const server = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-noreset', '-screen', '0', '1920x1080x24'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let said = '';
  server.stderr.on('data', (d) => (said += d));
  const exited = new Promise((resolve) => server.once('exit', (code, signal) => resolve(signal ?? code)));
  const number = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb took no connections within ${timeout} ms:\n${said}`)), timeout);
    server.stdio[3].on('data', (d) => {
      seen += d;
      if (seen.includes('\n')) {
        clearTimeout(timer);
        resolve(seen.trim());
      }
    });
    exited.then((how) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended (${how}) before it took connections:\n${said}`));
    });
  }).catch((err) => {
    server.kill('SIGKILL');
    throw err;
  });
  server.stdio[3].destroy();
  server.stderr.destroy();
  return {
    name: `:${number}`,
    /** Ends the server, as a session that ends does; resolves once it has gone. */
    async end() {
      if (server.exitCode === null && server.signalCode === null) server.kill('SIGTERM');
      await exited;
    },
  };
}
