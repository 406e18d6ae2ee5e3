#!/usr/bin/env node
// Writes ui/legacy/build-info.json: the AHSP database id, the checksum of the
// engine's sources and when they were made.
//
// `sha256` covers the engine page: ui/legacy/index.html, ahsp-db.js, engine.css
// and every file under ui/legacy/engine/, in sorted path order, each as
// "<path>\0<bytes>\0". `dibuat` is the newest commit date of those files, so
// building the same commit twice writes the same file; files changed but not
// yet committed make it the current time instead.
// Usage: node tools/build-info.mjs [ui-root]   (default: the repository's ui/)
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const uiRoot = process.argv[2] || join(repo, 'ui');
const legacy = join(uiRoot, 'legacy');

function walk(dir) {
  return readdirSync(dir).sort().flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? walk(p) : [p];
  });
}

function databaseId(file) {
  const scope = { globalThis: {} };
  vm.runInNewContext(readFileSync(file, 'utf8'), scope);
  const db = scope.globalThis.DB;
  if (!db || typeof db.v !== 'string') throw new Error(`${file}: database id (v) not found`);
  return db.v;
}

function git(args) {
  try {
    return execFileSync('git', args, { cwd: repo, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return '';
  }
}

function madeAt(files) {
  const rel = files.map((f) => relative(repo, f));
  const dirty = git(['status', '--porcelain', '--', ...rel]);
  const committed = git(['log', '-1', '--format=%cI', '--', ...rel]);
  return !dirty && committed ? new Date(committed).toISOString() : new Date().toISOString();
}

const files = [join(legacy, 'index.html'), join(legacy, 'ahsp-db.js'), join(legacy, 'engine.css'), ...walk(join(legacy, 'engine'))]
  .sort();
const hash = createHash('sha256');
for (const f of files) {
  hash.update(relative(legacy, f).split('\\').join('/') + '\0');
  hash.update(readFileSync(f));
  hash.update('\0');
}
const info = { database_ahsp: databaseId(join(legacy, 'ahsp-db.js')), sha256: hash.digest('hex'), dibuat: madeAt(files) };
// Rewritten only when it changes, so an unchanged build does not repack the page root.
const target = join(legacy, 'build-info.json');
const text = JSON.stringify(info, null, 2) + '\n';
let previous = null;
try { previous = readFileSync(target, 'utf8'); } catch { /* first build */ }
if (previous !== text) writeFileSync(target, text);
console.log(`build-info: ${info.database_ahsp} ${info.sha256.slice(0, 12)} ${info.dibuat}`);
