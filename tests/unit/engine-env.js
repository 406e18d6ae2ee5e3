// Shared fakes for the engine's node tests: a small AHSP database, memory storage and manual
// timers, installed into the engine's `env` before each test.
import { env, hooks, resetState, resetSession, S } from '../../ui/legacy/engine/state.js';
import { buildHM } from '../../ui/legacy/engine/prices.js';

export const DB = {
  v: 'T-1',
  h: [
    ['L.01', 'Pekerja', 'OH', 'A'],
    ['L.02', 'Tukang', 'OH', 'A'],
    ['M.05.b.3', 'Pasir Pasang', 'm3', 'B'],
    ['M.01.1', 'Batu kali', 'm3', 'B'],
    ['M.23', 'Portland Cement (PC)', 'kg', 'B'],
    ['E.15.e', 'Excavator Std. 155 HP', 'Jam', 'C'],
    ['E.13.c', 'Dump Truck - 7 Ton', 'Jam', 'C'],
    ['E.20.b-Hari', 'Dump Truck sewa harian', 'Hari', 'C'],
  ],
  d: ['A.1.01 Pekerjaan Tanah – Manual', 'A.1.02 Pekerjaan Pasangan – Manual'],
  a: [],
};

export const AHSP = [
  { k: 'A.1.01.a.1', n: '1 m3 Galian tanah', s: 'm3', d: DB.d[0], c: [{ k: 'L.01', q: 0.5 }, { k: 'L.02', q: 0.05 }] },
  { k: 'A.1.02.1', n: '1 m3 Pasangan batu', s: 'm3', d: DB.d[1], c: [{ k: 'M.01.1', q: 1.2 }, { k: 'M.05.b.3', q: 0.5 }, { k: 'M.23', q: 163 }] },
];

export function memStorage() {
  const m = new Map();
  return {
    map: m,
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem: (k, v) => { m.set(k, String(v)); },
    removeItem: (k) => { m.delete(k); },
  };
}

export function manualTimers() {
  let queue = [];
  return {
    set(f, ms) { const t = { f, ms }; queue.push(t); return t; },
    clear(t) { queue = queue.filter((x) => x !== t); },
    /** Runs every timer due within `ms` (all when omitted), shortest first. */
    run(ms = Infinity) {
      const due = queue.filter((t) => t.ms <= ms).sort((a, b) => a.ms - b.ms);
      queue = queue.filter((t) => !due.includes(t));
      due.forEach((t) => t.f());
    },
    get pending() { return queue.map((t) => t.ms); },
  };
}

/** A fresh engine: the fake database, every component at price 0, the two analyses. */
export function setup() {
  resetSession();
  resetState();
  const storage = memStorage();
  const timers = manualTimers();
  const notes = [];
  const asked = [];
  Object.assign(env, {
    storage, DB, host: null, now: () => 1767225600000,
    setTimer: timers.set, clearTimer: timers.clear,
    notify: (m) => notes.push(m),
    confirm: async (q) => { asked.push(q); return true; },
    prompt: async () => null,
    onStatus: () => {},
  });
  Object.assign(hooks, {
    afterSave: [], verSave: null, newestVersion: null, audRec: null, total: null,
    putPhoto: null, photos: null, initDB: null, closeCards: null, redraw: null,
  });
  S.hsd = DB.h.map(([k, n, s]) => ({ k, n, s, h: 0 }));
  S.ahsp = JSON.parse(JSON.stringify(AHSP));
  buildHM();
  return { storage, timers, notes, asked };
}

export const entry = (k) => S.hsd.find((e) => e.k === k);
