// How far the reference table carries a fresh project: every database component at price 0,
// automatic prices applied with overwrite at IKK 100, then priced components per class and
// analyses whose every component has a price. `node tools/engine-data/coverage.mjs [--list]`
// prints the figures (and with --list the components still unpriced, by class and unit).
import { fileURLToPath } from 'node:url';
import { env, resetState, resetSession, S } from '../../ui/legacy/engine/state.js';
import { applyAuto, acuIdx, buildHM } from '../../ui/legacy/engine/prices.js';
import { ACU } from '../../ui/legacy/engine/data/acu.js';
import { loadDb } from '../ahsp/load-db.mjs';

const CLASSES = { A: 'upah', B: 'bahan', C: 'alat' };

function memStorage() {
  const m = new Map();
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)), removeItem: (k) => m.delete(k) };
}

/** Installs `DB` into a quiet engine with every component unpriced; returns the price entries. */
export function freshProject(DB) {
  resetSession();
  resetState();
  Object.assign(env, {
    storage: memStorage(), DB, host: null, now: () => 0,
    setTimer: () => null, clearTimer: () => {}, notify: () => {}, onStatus: () => {},
  });
  S.set.loc = '_lain';
  S.hsd = DB.h.map(([k, n, s]) => ({ k, n, s, h: 0 }));
  buildHM();
  return S.hsd;
}

/** Applies automatic prices to a fresh project and counts what got a price. */
export function coverage(DB = loadDb()) {
  freshProject(DB);
  applyAuto(true);
  const price = new Map(S.hsd.map((e) => [e.k, e.h]));
  const cls = new Map(DB.h.map((r) => [r[0], r[3]]));
  const byClass = {};
  for (const [k, c] of cls) {
    const t = (byClass[c] ||= { priced: 0, all: 0 });
    t.all++;
    if (price.get(k) > 0) t.priced++;
  }
  const priced = S.hsd.filter((e) => e.h > 0).length;
  const full = DB.a.filter((a) => a[5].every(([i]) => price.get(DB.h[i][0]) > 0)).length;
  const unpriced = S.hsd.filter((e) => !(e.h > 0)).map((e) => ({ ...e, t: cls.get(e.k) }));
  return { priced, all: S.hsd.length, byClass, full, analyses: DB.a.length, unpriced };
}

/** Which reference row prices each entry (for checks that a row lands where it should). */
export const rowOf = (e) => {
  const i = acuIdx(e);
  return i < 0 ? null : ACU[i];
};

function main() {
  const r = coverage();
  const parts = Object.entries(r.byClass).map(([c, t]) => `${CLASSES[c] || c} ${t.priced}/${t.all}`);
  console.log(`komponen berharga: ${r.priced}/${r.all} (${parts.join(', ')}); AHSP lengkap: ${r.full}/${r.analyses}`);
  if (process.argv.includes('--list')) {
    for (const e of r.unpriced.sort((a, b) => (a.t + a.s + a.n).localeCompare(b.t + b.s + b.n))) {
      console.log(`${e.t}\t${e.s}\t${e.k}\t${e.n}`);
    }
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main();
