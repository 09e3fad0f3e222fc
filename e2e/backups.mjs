// Writes save backups as the application lays them out, without its code: a
// folder in the backups folder holding the files and a snapshot.json whose
// digest is worked out here, through node:crypto, from the layout (for each
// file sorted by its path's bytes: the path's length as u64 little-endian,
// the path, the content's length as u64 little-endian, the content).
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

function u64(n) {
  const bytes = Buffer.alloc(8);
  bytes.writeBigUInt64LE(BigInt(n));
  return bytes;
}

/** `files`: relative path ("/" separated, UTF-8) → content (string or Buffer). */
export function saveDigest(files) {
  const entries = Object.entries(files).map(([path, content]) => [Buffer.from(path, 'utf8'), Buffer.from(content)]);
  entries.sort(([a], [b]) => Buffer.compare(a, b));
  const hash = createHash('sha256');
  for (const [path, content] of entries) {
    hash.update(u64(path.length));
    hash.update(path);
    hash.update(u64(content.length));
    hash.update(content);
  }
  return hash.digest('hex');
}

/** The record's text, exactly as the application writes it. */
export function recordText({ created, files, digest, clean }) {
  return `{\n  "created": ${JSON.stringify(created)},\n  "files": ${files},\n  "digest": ${JSON.stringify(digest)},\n  "clean": ${clean}\n}`;
}

export function writeFiles(folder, files) {
  for (const [path, content] of Object.entries(files)) {
    const target = join(folder, ...path.split('/'));
    mkdirSync(dirname(target), { recursive: true });
    writeFileSync(target, content);
  }
  mkdirSync(folder, { recursive: true });
}

/** Every regular file below `folder` as relative path → Buffer. */
export function readFiles(folder) {
  const files = {};
  for (const entry of readdirSync(folder, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const path = join(entry.parentPath ?? entry.path, entry.name);
    files[path.slice(folder.length + 1)] = readFileSync(path);
  }
  return files;
}

/**
 * A backup named `name` (a stamp such as 2031-04-07T18-05-09Z) in `backups`.
 * `record: false` leaves the record out.
 */
export function writeBackup(backups, name, files, { clean = false, created = name.slice(0, 20), record = true } = {}) {
  const folder = join(backups, name);
  writeFiles(folder, files);
  if (record) {
    const text = recordText({ created, files: Object.keys(files).length, digest: saveDigest(files), clean });
    writeFileSync(join(folder, 'snapshot.json'), text);
  }
  return folder;
}

/** The game's save status file: the level the save is in and its level entries. */
export function statusFile({ current = 'garden_01', entries = [] } = {}) {
  const parts = [Buffer.alloc(119, 0xa0)];
  const text = (s) => {
    const bytes = Buffer.from(s, 'utf8');
    const length = Buffer.alloc(2);
    length.writeUInt16LE(bytes.length);
    parts.push(length, bytes);
  };
  text(current);
  text('profile');
  const count = Buffer.alloc(4);
  count.writeUInt32LE(entries.length);
  parts.push(count);
  for (const { name, solved } of entries) {
    text(name);
    parts.push(Buffer.from([solved ? 1 : 0]));
  }
  return Buffer.concat(parts);
}
