// Loads the generated classic script into node without touching the real
// global object: the script assigns globalThis.DB inside its own context.
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

export const DB_PATH = new URL('../../ui/legacy/ahsp-db.js', import.meta.url);

export function loadDb(path = DB_PATH) {
  const ctx = {};
  vm.runInNewContext(readFileSync(path, 'utf8'), ctx, { filename: 'ahsp-db.js' });
  // Copied into this realm so that its arrays are ordinary arrays here.
  return structuredClone(ctx.DB);
}
