// The database-version lock: the analyses the RAB uses are frozen in the project at the
// database version current when the lock was switched on, so a newer database never changes
// the value of a locked estimate.
//
// Exports:
//   lockOn(today) / lockOff()   switch on (store {v, t, a: {}} and snapshot at once) / off
//                               (remove and rebuild the working list through hooks.initDB)
//   snapshot()                  freezes every RAB code not yet frozen (run by every save)
//   applyLock(S)                frozen content overrides the working analyses (at every load)
//   lockInfo()                  {on, v, t, n, dbv}
//   lockDiff()                  frozen analyses that differ from or are missing in the database
import { S, db, save, hooks } from './state.js';
import { workingAnalysis } from './db.js';
import { unit } from './analysis.js';

const frozen = () => (S.set.lock && S.set.lock.a) || {};
const freeze = (a) => ({ n: a.n, s: a.s, d: a.d, g: a.g, c: a.c.map((c) => ({ k: c.k, q: c.q, n: c.n })) });

export function snapshot() {
  const L = S.set.lock;
  if (!L) return 0;
  if (!L.a || typeof L.a !== 'object') L.a = {};
  let n = 0;
  for (const r of S.rab) {
    if (L.a[r.a]) continue;
    const a = S.ahsp.find((x) => x.k === r.a);
    if (!a || a.u) continue;
    L.a[r.a] = freeze(a);
    n++;
  }
  return n;
}

export function applyLock(st = S) {
  const a = (st.set.lock && st.set.lock.a) || {};
  for (const [k, f] of Object.entries(a)) {
    const c = (f.c || []).map((x) => (x.n ? { k: x.k, q: x.q, n: x.n } : { k: x.k, q: x.q }));
    const w = st.ahsp.find((x) => x.k === k && !x.u);
    if (w) Object.assign(w, { n: f.n, s: f.s, d: f.d, g: f.g, c, lk: 1 });
    else st.ahsp.push({ k, n: f.n, s: f.s, d: f.d, g: f.g, nt: '', c, lk: 1 });
  }
}

export function lockOn(today) {
  S.set.lock = { v: db().v, t: today, a: {} };
  snapshot();
  save();
  return true;
}

export function lockOff() {
  delete S.set.lock;
  if (hooks.initDB) hooks.initDB(S);
  else save();
  return false;
}

export function lockInfo() {
  const L = S.set.lock;
  return { on: Boolean(L), v: L ? L.v : '', t: L ? L.t : '', n: Object.keys(frozen()).length, dbv: db().v };
}

const records = new WeakMap();
function dbRecord(code) {
  const d = db();
  let m = records.get(d);
  if (!m) { m = new Map(); for (const r of d.a) if (!m.has(r[0])) m.set(r[0], r); records.set(d, m); }
  const r = m.get(code);
  return r ? workingAnalysis(d, r) : null;
}

const sig = (c) => c.map((x) => `${x.k}=${Number(x.q).toPrecision(6)}`).sort().join('|');

export function lockDiff() {
  if (!S.set.lock) return [];
  const out = [];
  for (const [k, f] of Object.entries(frozen())) {
    const now = dbRecord(k);
    if (now && sig(now.c) === sig(f.c || [])) continue;
    out.push({ k, n: f.n, s: f.s, hsLock: unit({ k, ...f }), hsNew: now ? unit(now) : null, gone: !now });
  }
  return out;
}
