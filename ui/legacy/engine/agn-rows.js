// RAB rows as the modules see them, and `addRab`: rows delivered again and again by a model or
// a calculator update the rows they made instead of adding duplicates.
//
// Guarantees:
//  1. An element key (`ifk`) identifies one row: a second delivery with the same key updates it.
//  2. A volume that is not a finite number ≥ 0 is never stored; 0 is a volume.
//  3. Rows typed by hand keep their order and stay ahead of model rows in their group.
import { S, env, hooks, rowId, normRab, normBag, save } from './state.js';
import { ROUND } from './round.js';
import { agnHooks } from './agn-hooks.js';

export const OTHER_GROUP = 'Pekerjaan Lain-lain';
export const VERSION_LABEL = 'Otomatis sebelum kirim dari model BIM';
export const REVISION_NOTE = 'Otomatis sebelum pembaruan model IFC';
const NO_ORDER = [1e12];
const VOLUME_EPS = 0.000001;

const text = (v) => (v === undefined || v === null ? '' : String(v));
const list = (v) => (Array.isArray(v) ? v : []);

/** First analysis per code: a later duplicate never wins. */
export function analysisMap() {
  const m = new Map();
  for (const a of S.ahsp) if (!m.has(a.k)) m.set(a.k, a);
  return m;
}

const groupName = (id) => (S.bag.find((b) => b.id === id) || {}).n || '';

export function rabRow(i) {
  const r = Number.isInteger(i) ? S.rab[i] : undefined;
  if (!r) return null;
  const a = analysisMap().get(r.a);
  return {
    i, id: r.id, ifk: text(r.ifk), a: text(r.a), n: a ? a.n : '', s: a ? a.s : '',
    v: r.v, u: text(r.u) || (a ? a.n : ''), vs: text(r.vs), bag: groupName(r.b),
  };
}

export const rabRows = () => S.rab.map((r) => ({
  id: r.id, a: text(r.a), v: r.v, ifk: text(r.ifk), bag: groupName(r.b), u: text(r.u),
}));

export const ifcRows = () => S.rab.filter((r) => r.ifk).map((r) => ({ ifk: r.ifk, a: r.a, v: r.v }));

/** Removes the rows with these element keys; the caller saves and redraws when any went. */
export function dropByKeys(keys) {
  const gone = new Set(list(keys).map(String));
  const before = S.rab.length;
  S.rab = S.rab.filter((r) => !(r.ifk && gone.has(r.ifk)));
  return before - S.rab.length;
}

export function removeIfcRows(keys) {
  const n = dropByKeys(keys);
  if (n > 0) { save(); hooks.redraw?.(); }
  return n;
}

/** A delivered volume: finite and ≥ 0, rounded to 3 decimals; else null. */
export function volumeOf(v) {
  const n = typeof v === 'string' && v.trim() !== '' ? Number(v) : v;
  return typeof n === 'number' && Number.isFinite(n) && n >= 0 ? ROUND(n, 3) : null;
}

/** Work-order comparison: element by element, a missing vector sorts last, a missing element is 0. */
export function compareOrder(x, y) {
  const a = Array.isArray(x) && x.length ? x : NO_ORDER;
  const b = Array.isArray(y) && y.length ? y : NO_ORDER;
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const d = (Number(a[i]) || 0) - (Number(b[i]) || 0);
    if (d) return d;
  }
  return 0;
}

/** Group position first (unknown last); hand rows before model rows; model rows by work order. */
export function sortRows() {
  const pos = new Map(S.bag.map((b, i) => [b.id, i]));
  const at = (r) => (pos.has(r.b) ? pos.get(r.b) : Infinity);
  S.rab = S.rab.map((r, i) => [r, i]).sort(([r, i], [q, j]) => (at(r) - at(q))
    || (Boolean(r.ifk) - Boolean(q.ifk))
    || (r.ifk && q.ifk ? compareOrder(r.ro, q.ro) : 0)
    || (i - j)).map(([r]) => r);
}

const b36 = (n) => Array.from({ length: n }, () => Math.floor(Math.random() * 36).toString(36)).join('');
export const bimGroupId = () => 'bim' + env.now().toString(36) + b36(4);

/** The group named `name`, made when missing and placed by rank. */
export function groupFor(name, rank = {}) {
  const found = S.bag.find((b) => b.n === name);
  if (found) return found;
  const g = { id: bimGroupId(), n: name };
  const own = Number(rank[name]);
  const ranked = (b) => Object.prototype.hasOwnProperty.call(rank, b.n) && Number(rank[b.n]) > own;
  const i = Object.prototype.hasOwnProperty.call(rank, name) && Number.isFinite(own) ? S.bag.findIndex(ranked) : -1;
  if (i >= 0) S.bag.splice(i, 0, g); else S.bag.push(g);
  return g;
}

/** Whether this delivery changes the model rows in a way a contract revision must capture. */
function changesModel(items, removing) {
  if (!S.rab.some((r) => r.ifk)) return false;
  if (removing) return true;
  const byKey = new Map(S.rab.filter((r) => r.ifk).map((r) => [r.ifk, r]));
  return items.some((it) => {
    const r = it && it.ifk ? byKey.get(String(it.ifk)) : null;
    const v = volumeOf(it && it.v);
    return it && it.ifk && (!r || (v !== null && Math.abs(v - (Number(r.v) || 0)) > VOLUME_EPS));
  });
}

async function keepRevision(items, removing) {
  const rv = agnHooks.revisions;
  if (!rv || !rv.current() || !changesModel(items, removing)) return '';
  try { return text(await rv.add(REVISION_NOTE)); } catch { return ''; }
}

/** Rows to drop: a model row by its element key, a hand row by its id. */
function dropTest(drop, dropIfk) {
  const ids = new Set(list(drop).map(String));
  const keys = new Set(list(dropIfk).map(String));
  return (r) => (r.ifk ? keys.has(r.ifk) : ids.has(r.id));
}

function removeDropped(gone, emptied) {
  const before = S.rab.length;
  S.rab = S.rab.filter((r) => {
    if (!gone(r)) return true;
    emptied.add(r.b);
    return false;
  });
  return before - S.rab.length;
}

function update(r, it, v, emptied, rank) {
  if (it.bag) {
    const g = groupFor(String(it.bag), rank);
    if (g.id !== r.b) { emptied.add(r.b); r.b = g.id; }
  }
  r.a = it.a;
  r.v = v;
  if (text(it.u)) r.u = text(it.u); else delete r.u;
  if (Array.isArray(it.ro)) r.ro = it.ro.slice();
  if (text(it.vs) && (!r.vs || String(r.vs).startsWith('Model IFC'))) r.vs = text(it.vs);
  if (text(it.sg)) r.sg = text(it.sg); else delete r.sg;
}

function append(it, v, rank) {
  const r = { id: rowId(), a: it.a, v, b: groupFor(it.bag ? String(it.bag) : OTHER_GROUP, rank).id };
  if (text(it.u)) r.u = text(it.u);
  if (text(it.ifk)) r.ifk = text(it.ifk);
  if (Array.isArray(it.ro)) r.ro = it.ro.slice();
  if (text(it.vs)) r.vs = text(it.vs);
  if (text(it.sg)) r.sg = text(it.sg);
  S.rab.push(r);
}

function dropEmptyGroups(emptied) {
  const used = new Set(S.rab.map((r) => r.b));
  S.bag = S.bag.filter((b) => used.has(b.id) || !(/\(BIM\)$/.test(b.n) || emptied.has(b.id)));
}

/** Delivers rows from a module: {added, updated, skipped, removed, rev}. */
export async function addRab(items, opt = {}) {
  items = list(items);
  opt = opt && typeof opt === 'object' ? opt : {};
  const rank = opt.rank && typeof opt.rank === 'object' ? opt.rank : {};
  const drop = list(opt.drop);
  const dropIfk = list(opt.dropIfk);
  if (drop.length && hooks.verSave) {
    try { await hooks.verSave('bim', VERSION_LABEL); } catch { /* the delivery goes on */ }
  }
  const gone = dropTest(drop, dropIfk);
  const rev = await keepRevision(items, S.rab.some(gone));
  const emptied = new Set();
  const removed = removeDropped(gone, emptied);
  const codes = analysisMap();
  let added = 0, updated = 0, skipped = 0;
  for (const it of items) {
    const v = it && typeof it === 'object' ? volumeOf(it.v) : null;
    if (v === null || !codes.has(it.a)) { skipped++; continue; }
    const r = it.ifk ? S.rab.find((x) => x.ifk === String(it.ifk)) : null;
    if (r) { update(r, it, v, emptied, rank); updated++; } else { append(it, v, rank); added++; }
  }
  sortRows();
  dropEmptyGroups(emptied);
  normRab();
  normBag();
  save();
  hooks.redraw?.();
  return { added, updated, skipped, removed, rev };
}
