// What the benches that start the real application share: the environment
// that gives it a home of its own, and the processes it started, found
// through their parents in /proc.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

/** The environment that keeps the app and its web processes inside `home`. */
export function homeEnv(home) {
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    // The web processes may outlive the app for a moment; keep them from
    // writing shader caches into a home that is being removed.
    MESA_SHADER_CACHE_DISABLE: 'true',
  };
}

/** Every process below `root`, not `root` itself, with its short name, nearest first. */
export function descendants(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The name is parenthesised and may hold spaces; the fields follow it.
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const name = stat.slice(stat.indexOf('(') + 1, close);
      const parent = Number(stat.slice(close + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), name });
    } catch {
      // The process ended while we looked.
    }
  }
  const found = [];
  const queue = [root];
  while (queue.length) {
    for (const child of children.get(queue.shift()) ?? []) {
      found.push(child);
      queue.push(child.pid);
    }
  }
  return found;
}

/** The pid of the nearest process named `name` below `root`. */
export function descendantNamed(root, name) {
  const found = descendants(root).find((p) => p.name === name);
  if (!found) throw new Error(`no ${name} process below ${root}`);
  return found.pid;
}
