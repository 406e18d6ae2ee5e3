// Members of the engine interface computed from the RAB: analyses with their unit prices,
// price sources, the database-version lock, the summary and the document data.
// Everything is computed fresh on each call; nothing is cached between calls.
import { S, env, hooks, db } from './state.js';
import { hsdOf, priceOf, typ, hsSrc } from './prices.js';
import { unit, compName } from './analysis.js';
import { calc, rowCost } from './rab.js';
import { lockInfo as info, lockOn, lockOff, lockDiff as diff } from './lock.js';
import { ahspMatch } from './match.js';
import { num } from './num.js';
import { analysisMap } from './agn-rows.js';
import { usedAnalyses } from './agn-prices.js';
import { agnHooks } from './agn-hooks.js';

export const FIND_MAX = 40;
export const LOG_MAX = 60;
export const PHOTO_MAX = 120;

const copy = (v) => JSON.parse(JSON.stringify(v ?? null));
const brief = (a) => ({ k: a.k, n: a.n, s: a.s, hs: unit(a) });

export function ahspInfo(codes) {
  const A = analysisMap();
  return (Array.isArray(codes) ? codes : []).map((k) => (A.has(k) ? brief(A.get(k)) : null));
}

const CODE_PREFIX = /^\d+(\.\d+)*\.?$/;

/** Analyses whose code is `q` or starts with `q` + "." (a trailing dot is the same prefix). */
function byCodePrefix(q) {
  const p = q.replace(/\.$/, '');
  return S.ahsp.filter((a) => a.k === p || String(a.k).startsWith(p + '.'));
}

export function ahspFind(q, u) {
  q = String(q ?? '').trim();
  if (CODE_PREFIX.test(q)) {
    // Database codes start with letters, so a number typed as a code usually finds nothing
    // here: then the query is searched as text instead of answering with an empty list.
    const hits = byCodePrefix(q);
    if (hits.length) return hits.slice(0, FIND_MAX).map(brief);
  }
  const out = new Set(ahspMatch(S.ahsp, q, u).map((m) => m.a));
  const words = q.toLowerCase().split(/\s+/).filter(Boolean);
  for (const a of S.ahsp) {
    if (out.size >= FIND_MAX) break;
    const hay = `${a.k} ${a.n}`.toLowerCase();
    if (words.every((w) => hay.includes(w))) out.add(a);
  }
  return [...out].slice(0, FIND_MAX).map(brief);
}

export function srcInfo() {
  const L = info();
  return {
    db: db().v,
    lock: L.on ? L.v : '',
    oh: num(S.set.oh),
    rows: usedAnalyses().map((a) => ({
      k: a.k, n: a.n, s: a.s, g: a.g || '', nt: a.nt || '', u: Boolean(a.u), lk: Boolean(a.lk), hs: unit(a),
      comp: (a.c || []).map((c) => {
        const e = hsdOf(c.k);
        return { k: c.k, n: e ? e.n : compName(c), s: e ? e.s : '', q: num(c.q), h: priceOf(c.k), src: e ? hsSrc(e) : '' };
      }),
    })),
  };
}

export const lockInfo = () => info();
export const lockDiff = () => diff();

const two = (n) => String(n).padStart(2, '0');
const today = () => {
  const d = new Date(env.now());
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
};

export function lock(on) {
  const now = on ? lockOn(today()) : lockOff();
  hooks.redraw?.();
  return now;
}

export function summary() {
  return { total: calc().total, items: S.rab.length };
}

function components(a) {
  return (a ? a.c || [] : []).map((c) => {
    const t = typ(c.k);
    const e = hsdOf(c.k);
    const n = compName(c);
    return {
      k: c.k, n: t === 'A' && agnHooks.labourName ? agnHooks.labourName(n) : n,
      t, q: num(c.q), s: e ? e.s : '', h: priceOf(c.k),
    };
  });
}

const NO_SCHEDULE = { d0: 0, d1: 0, D: 0, w0: 0, w1: 0, crew: '', eq: '' };

function docRow(row, sched, prog) {
  const { r, a } = row;
  const cost = rowCost(a);
  const s = (sched && sched.rows.get(r.id)) || NO_SCHEDULE;
  return {
    id: r.id, no: row.no, g: row.g, u: row.u, k: a ? a.k : '', n: a ? a.n : '', s: a ? a.s : '',
    v: Number.isFinite(Number(r.v)) ? Number(r.v) : 0, hs: row.hs, j: row.j,
    up: cost.A, bh: cost.B, al: cost.C, comp: components(a), ifk: r.ifk || '', sg: r.sg || '',
    d0: s.d0, d1: s.d1, D: s.D, w0: s.w0, w1: s.w1, crew: s.crew, eq: s.eq,
    mon: prog ? Array.from({ length: prog.weeks }, (_, w) => prog.at(r.id, w + 1)) : [],
  };
}

/** The newest field reports, oldest of them first, in the shape documents read. */
function fieldLog() {
  const L = (Array.isArray(S.log) ? S.log : []).filter((x) => x && typeof x === 'object');
  const newest = L.map((x, i) => [x, i])
    .sort(([x, i], [y, j]) => String(y.d || '').localeCompare(String(x.d || '')) || j - i)
    .slice(0, LOG_MAX).reverse().map(([x]) => x);
  return newest.map((x) => ({
    d: x.d || '', cu: x.cu || '', jh: num(x.jh),
    tk: Object.values(x.tk && typeof x.tk === 'object' ? x.tk : {}).reduce((s, n) => s + num(n), 0),
    kj: x.kj || '', kd: x.kd || '',
  }));
}

export function docData() {
  const c = calc();
  const sched = S.rab.length && agnHooks.schedule ? agnHooks.schedule() : null;
  const prog = agnHooks.progress ? agnHooks.progress() : null;
  return {
    set: copy(S.set),
    oh: num(S.set.oh),
    ppn: num(S.set.ppn),
    sub: c.sub, ppnV: c.ppn, total: c.total,
    gs: c.gs.map((g) => ({ n: g.n, no: g.no, sum: g.sum })),
    rows: c.rows.map((row) => docRow(row, sched, prog)),
    plan: sched ? sched.plan : null,
    monL: prog ? prog.weeks : 0,
    ter: agnHooks.terms ? agnHooks.terms() : copy(S.set.ter || {}),
    krev: agnHooks.revisions ? agnHooks.revisions.current() || '' : '',
    revs: agnHooks.revLines ? agnHooks.revLines() : [],
    log: fieldLog(),
    logo: S.img.logo || '',
  };
}

/** Field-report photos in report order, those without data left out. */
export async function photos() {
  const data = hooks.photos ? await hooks.photos() : {};
  const out = [];
  for (const x of Array.isArray(S.log) ? S.log : []) {
    for (const f of (x && Array.isArray(x.f) ? x.f : [])) {
      if (out.length >= PHOTO_MAX) return out;
      const u = data && data[f.id];
      if (u) out.push({ d: x.d || '', c: f.c || '', id: f.id, u });
    }
  }
  return out;
}
