// The estimate engine in node for benchmarks: the real database, memory storage, no timers,
// every component at price 0 and the location set. Also the timing helpers.
import { performance } from 'node:perf_hooks';
import { loadDb } from '../../tools/ahsp/load-db.mjs';
import { workingList } from '../../ui/legacy/engine/db.js';
import { S, env, resetState } from '../../ui/legacy/engine/state.js';

export const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** Median time of `n` runs of `fn`, in milliseconds. */
export const time = (fn, n = 30) =>
  median(Array.from({ length: n }, () => { const t = performance.now(); fn(); return performance.now() - t; }));

/** Installs the engine on the full database; returns the database. */
export function setupEngine() {
  const DB = loadDb();
  const memory = new Map();
  Object.assign(env, {
    DB, storage: { getItem: (k) => memory.get(k) ?? null, setItem: (k, v) => memory.set(k, v), removeItem: (k) => memory.delete(k) },
    setTimer: () => 0, clearTimer: () => {}, notify: () => {},
  });
  resetState();
  S.ahsp = workingList(DB);
  S.hsd = DB.h.map(([k, n, s]) => ({ k, n, s, h: 0 }));
  S.set.loc = 'Kota Bandung';
  return DB;
}
