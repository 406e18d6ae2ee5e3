// Editing operations of the RAB. Each changes S, keeps the rows sorted by group and saves;
// the caller redraws. Rows are addressed by their id, groups by theirs, so a redraw between
// two clicks can never make an operation hit the wrong row.
//
// Exports:
//   addRow(code, bagId, v = 1) → row     new row at the end of its group
//   touchRecent(code)                    moves a picked code to the front of S.recent (max 8)
//   setVolume(id, v) · setDesc(id, text) · setCode(id, code) · setDuration(id, text)
//   moveRowTo(id, bagId) · moveRow(id, dir) · moveGroup(bagId, dir)
//   delRow(id) · delGroup(bagId) · renameGroup(bagId, name) → bool · addGroup(name) → id
//   groupRows(bagId) → rows of a group
import { S, save, rowId } from './state.js';
import { sortRab, newBag } from './rab.js';
import { ROUND } from './round.js';
import { num } from './num.js';

export const RECENT_MAX = 8;
const FALLBACK_GROUP = 'Pekerjaan Persiapan';

const rowOf = (id) => S.rab.find((r) => r.id === id) || null;
export const groupRows = (b) => S.rab.filter((r) => r.b === b);

function done() {
  sortRab();
  save();
}

export function addRow(code, b, v = 1) {
  const r = { id: rowId(), a: code, v, b };
  S.rab.push(r);
  done();
  return r;
}

export function touchRecent(code) {
  S.recent = [code, ...S.recent.filter((k) => k !== code)].slice(0, RECENT_MAX);
  save();
}

/** A checked volume (finite, ≥ 0). */
export function setVolume(id, v) {
  const r = rowOf(id);
  const n = Number(v);
  if (!r || !Number.isFinite(n) || n < 0) return false;
  r.v = n;
  save();
  return true;
}

/** Own description: line breaks become one blank; empty text returns to the analysis's. */
export function setDesc(id, text) {
  const r = rowOf(id);
  if (!r) return false;
  const t = String(text ?? '').replace(/\s*[\r\n]+\s*/g, ' ').trim();
  if (t) r.u = t; else delete r.u;
  save();
  return true;
}

export function setCode(id, code) {
  const r = rowOf(id);
  if (!r || !code) return false;
  r.a = code;
  save();
  return true;
}

/** Typed duration: rounded; above 0 it is kept and the manual crew goes, else it is removed. */
export function setDuration(id, text) {
  const r = rowOf(id);
  if (!r) return false;
  const d = ROUND(num(text), 0);
  if (d > 0) { r.d = d; delete r.n; } else delete r.d;
  save();
  return true;
}

export function moveRowTo(id, b) {
  const r = rowOf(id);
  if (!r || r.b === b || !S.bag.some((g) => g.id === b)) return false;
  r.b = b;
  S.rab = S.rab.filter((x) => x !== r).concat(r);
  done();
  return true;
}

/** Swaps a row with the nearest row of its group in direction dir (−1 up, +1 down). */
export function moveRow(id, dir) {
  const i = S.rab.findIndex((r) => r.id === id);
  if (i < 0) return false;
  const b = S.rab[i].b;
  for (let j = i + dir; j >= 0 && j < S.rab.length; j += dir) {
    if (S.rab[j].b !== b) continue;
    [S.rab[i], S.rab[j]] = [S.rab[j], S.rab[i]];
    save();
    return true;
  }
  return false;
}

export function moveGroup(b, dir) {
  const i = S.bag.findIndex((g) => g.id === b);
  const j = i + dir;
  if (i < 0 || j < 0 || j >= S.bag.length) return false;
  [S.bag[i], S.bag[j]] = [S.bag[j], S.bag[i]];
  done();
  return true;
}

export function delRow(id) {
  const n = S.rab.length;
  S.rab = S.rab.filter((r) => r.id !== id);
  if (S.rab.length === n) return false;
  save();
  return true;
}

export function delGroup(b) {
  if (!S.bag.some((g) => g.id === b)) return false;
  S.bag = S.bag.filter((g) => g.id !== b);
  S.rab = S.rab.filter((r) => r.b !== b);
  if (!S.bag.length) newBag(FALLBACK_GROUP);
  done();
  return true;
}

export function renameGroup(b, name) {
  const g = S.bag.find((x) => x.id === b);
  const t = String(name ?? '').trim();
  if (!g || !t) return false;
  g.n = t;
  save();
  return true;
}

export function addGroup(name) {
  const t = String(name ?? '').trim();
  if (!t) return null;
  const id = newBag(t);
  save();
  return id;
}
