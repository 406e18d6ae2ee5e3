// Base prices: the price map, component classes, user components, the location factor,
// automatic prices from reference price × IKK, price sources and the editing rules of the list.
// Every price written here is a finite number ≥ 0 (see `cleanPrice`).
import { S, db, save, cleanPrice } from './state.js';
import { ROUND } from './round.js';
import { num, rpNum, fq } from './num.js';
import { IKK } from './data/ikk.js';
import { normUnit } from './match.js';
import { normWord } from './search.js';
import { ACU } from './data/acu.js';

export { normUnit };

/** Functions run before the map is rebuilt (the safety-cost price refreshes itself there). */
export const priceHooks = { beforeBuild: [] };

let HM = new Map();

export function buildHM() {
  for (const f of priceHooks.beforeBuild) f();
  HM = new Map(S.hsd.map((e) => [e.k, e]));
}
export const hsdOf = (k) => HM.get(k) || null;
export const priceOf = (k) => (HM.get(k) ? HM.get(k).h || 0 : 0);

let dbIndex = { of: null, cls: new Map(), has: new Set() };
function dbInfo() {
  const d = db();
  if (dbIndex.of !== d) {
    dbIndex = { of: d, cls: new Map(d.h.map((r) => [r[0], r[3]])), has: new Set(d.h.map((r) => r[0])) };
  }
  return dbIndex;
}
export const inDb = (k) => dbInfo().has.has(k);

/** Component class "A" labour, "B" material, "C" equipment. */
export function typ(k) {
  const c = dbInfo().cls.get(k);
  if (c) return c;
  if (/^L\./.test(k)) return 'A';
  if (/^(E|T|To|G|Ta)\./.test(k)) return 'C';
  const e = hsdOf(k);
  if (e && /^[ABC]$/.test(e.t || '')) return e.t;
  return 'B';
}

/** Name key for searching and duplicate checks (the analysis search's word normalisation). */
export const normKey = normWord;

// ---------------------------------------------------------------------------------------------
// User components

const KOST = /^Kost-(\d+)$/;
export const isKost = (k) => KOST.test(k);

/** "Kost-N" with the smallest N used by no price entry and no analysis component. */
export function nextKost() {
  const used = new Set();
  const take = (k) => { const m = KOST.exec(k || ''); if (m) used.add(Number(m[1])); };
  S.hsd.forEach((e) => take(e.k));
  S.ahsp.forEach((a) => (a.c || []).forEach((c) => take(c.k)));
  let n = 1;
  while (used.has(n)) n++;
  return 'Kost-' + n;
}

export function addKost(t, n, s, h) {
  const k = nextKost();
  S.hsd.push({ k, n, s, h: cleanPrice(h), t: /^[ABC]$/.test(t) ? t : 'B' });
  buildHM();
  save();
  return k;
}

/** An existing entry with the same normalised name and unit (the user component dialog warns). */
export const sameKost = (n, s) => S.hsd.find((e) => normKey(e.n) === normKey(n) && normUnit(e.s) === normUnit(s)) || null;

// ---------------------------------------------------------------------------------------------
// Location factor

const IKK_MAP = new Map(IKK.flatMap(([, , L]) => L));
export const ikkOf = (name) => IKK_MAP.get(name);

export function locIkk() {
  if (S.set.loc === '_lain') {
    const v = num(S.set.ikk);
    return v > 0 ? v : 100;
  }
  return IKK_MAP.get(S.set.loc) ?? 100;
}

export const locK = () => (locIkk() / 100) * (1 + num(S.set.esk) / 100);

/** Reference prices and site prices: whole rupiah below 1,000, else a multiple of 100. */
export const rnd = (p) => (p < 1000 ? ROUND(p, 0) : ROUND(p / 100, 0) * 100);

export const locName = () => (S.set.loc === '_lain' ? 'lokasi lain' : S.set.loc || '');

/** Location options grouped by province, filtered by a query over "<province> <option text>". */
export function locOptions(q = '') {
  const needle = String(q).trim().toLowerCase();
  const groups = [];
  for (const [prov, , L] of IKK) {
    const opts = L.map(([n, v]) => ({ value: n, text: `${n} – IKK ${fq(v)}` }))
      .filter((o) => !needle || `${prov} ${o.text}`.toLowerCase().includes(needle));
    if (opts.length) groups.push({ prov, opts });
  }
  return groups;
}
export const LOC_OTHER = { value: '_lain', text: 'Lokasi lain (isi IKK sendiri)' };

/** Stores the adjustment of reference prices; returns {ok, msg}. */
export function setEsk(text) {
  const e = num(text);
  if (e < -100 || e > 100) return { ok: false, msg: 'Penyesuaian harga acuan harus antara −100% dan 100%.' };
  if (e === 0) {
    delete S.set.esk;
    save();
    return { ok: true, msg: 'Penyesuaian harga acuan dihapus.' };
  }
  S.set.esk = e;
  save();
  return { ok: true, msg: `Penyesuaian ${fq(e)}% dipakai saat Terapkan harga otomatis berikutnya.` };
}

// ---------------------------------------------------------------------------------------------
// Reference prices

let acuRows = null;
function compiled() {
  if (!acuRows) {
    acuRows = ACU.map(([, u, , pat, codes]) => ({
      unit: normUnit(u), re: pat ? new RegExp(pat, 'i') : null, codes: codes ? new Set(codes) : null,
    }));
  }
  return acuRows;
}

const nameKey = (n) => String(n ?? '').toLowerCase().replace(/\s+/g, ' ').trim();

/** Index of the reference row pricing an entry, −1 when none: the first hit in table order. */
export function acuIdx(e) {
  const rows = compiled();
  const unit = normUnit(e.s), name = nameKey(e.n);
  for (let i = 0; i < rows.length; i++) {
    const r = rows[i];
    if (r.codes ? r.codes.has(e.k) : r.unit === unit && r.re.test(name)) return i;
  }
  return -1;
}

export const acuPrice = (i) => (cleanPrice(S.acu[i]) || ACU[i][2]);

/** The automatic price of an entry at the current location, or null when no row prices it. */
export function autoValue(e, factor = locK()) {
  const i = acuIdx(e);
  return i < 0 ? null : rnd(acuPrice(i) * factor);
}

/** Fills prices from reference × factor; a typed price stays unless equal within 0.5 or `over`. */
export function applyAuto(over = false) {
  const f = locK();
  let n = 0, s = 0;
  for (const e of S.hsd) {
    const v = autoValue(e, f);
    if (v === null || !Number.isFinite(v)) continue;
    if (e.h > 0 && e.a !== 1 && !over && Math.abs(e.h - v) > 0.5) { s++; continue; }
    e.h = v;
    e.a = 1;
    if (S.set.sa) delete S.set.sa[e.k];
    n++;
  }
  buildHM();
  save();
  const msg = `${n} harga diisi otomatis untuk ${locName()}.` + (s > 0 ? `\n${s} harga manual tidak ditimpa.` : '');
  return { n, s, msg };
}

export function isAutoP(e) {
  if (!(e.h > 0) || !S.set.loc) return false;
  if (e.a === 1) return true;
  const v = autoValue(e);
  return v !== null && Math.abs(e.h - v) <= 0.5;
}

export const autoCount = () => S.hsd.filter(isAutoP).length;

/** "Hapus <n> harga otomatis": marked prices back to 0. */
export function clearAuto() {
  let n = 0;
  for (const e of S.hsd) if (e.a === 1) { e.h = 0; delete e.a; n++; }
  buildHM();
  save();
  return n;
}

/** Overrides of reference prices: a typed price above 0 that differs from the table is kept. */
export function setAcu(i, text) {
  const v = cleanPrice(rpNum(text));
  if (v > 0 && v !== ACU[i][2]) S.acu[i] = v; else delete S.acu[i];
  save();
}
export function resetAcu() {
  S.acu = {};
  save();
}

/** Rows of the reference-price dialog with the number of entries each prices. */
export function acuTable() {
  const count = new Array(ACU.length).fill(0);
  for (const e of S.hsd) { const i = acuIdx(e); if (i >= 0) count[i]++; }
  const f = locK();
  return ACU.map((r, i) => ({
    i, desc: r[0], unit: r[1], table: r[2], price: acuPrice(i), at: rnd(acuPrice(i) * f),
    n: count[i], est: r[5] === 0,
  }));
}

// ---------------------------------------------------------------------------------------------
// Source of a price

function eskText() {
  const e = num(S.set.esk);
  if (!e) return 'Harga acuan × IKK BPS 2025 ';
  return e > 0 ? `Harga acuan × (1 + ${fq(e)}%) × IKK BPS 2025 ` : `Harga acuan × (1 − ${fq(-e)}%) × IKK BPS 2025 `;
}

export function hsSrc(e) {
  const own = S.set.src && S.set.src[e.k];
  if (own) return own;
  if (isAutoP(e)) {
    const where = S.set.loc === '_lain' ? 'lokasi proyek' : S.set.loc;
    return `${eskText()}${where} (${fq(locIkk())}) ÷ 100`;
  }
  const origin = S.set.sa && S.set.sa[e.k];
  if (origin) return origin;
  return e.h > 0 ? 'Estimasi' : '';
}

// ---------------------------------------------------------------------------------------------
// Editing the list

const setMap = (key) => (S.set[key] && typeof S.set[key] === 'object' ? S.set[key] : (S.set[key] = {}));

/** Stores a price from an import or a method: mark and origin go, the origin may be replaced. */
export function putPrice(e, h, origin) {
  e.h = cleanPrice(h);
  delete e.a;
  if (origin) setMap('sa')[e.k] = origin;
  else if (S.set.sa) delete S.set.sa[e.k];
}

/** Typed price (already checked): rupiah, mark and import origin removed. */
export function setPrice(k, v) {
  const e = hsdOf(k);
  if (!e) return false;
  putPrice(e, ROUND(v, 2));
  buildHM();
  save();
  return true;
}

const PER_CODE = ['src', 'sa', 'hlok'];

function moveCode(from, to) {
  for (const key of PER_CODE) {
    const m = S.set[key];
    if (m && from in m) { if (to) m[to] = m[from]; delete m[from]; }
  }
  for (const key of ['buy', 'sewa']) {
    if (S[key] && from in S[key]) { if (to) S[key][to] = S[key][from]; delete S[key][from]; }
  }
}

const codeUsers = (k) => S.ahsp.filter((a) => (a.c || []).some((c) => c.k === k));

export function setCode(oldK, text) {
  if (inDb(oldK) || isKost(oldK)) return { ok: false, msg: 'Kode bawaan database tidak bisa diubah.' };
  const k = String(text ?? '').trim();
  if (!k) return { ok: false, msg: 'Kode tidak boleh kosong.' };
  if (k === oldK) return { ok: true, msg: '' };
  if (hsdOf(k) || codeUsers(k).length || inDb(k)) return { ok: false, msg: `Kode ${k} sudah dipakai komponen lain. Pakai kode lain.` };
  const e = hsdOf(oldK);
  if (!e) return { ok: false, msg: '' };
  e.k = k;
  let n = 0;
  for (const a of S.ahsp) for (const c of a.c || []) if (c.k === oldK) { c.k = k; n++; }
  moveCode(oldK, k);
  buildHM();
  save();
  return { ok: true, msg: n ? `Kode diganti, ${n} komponen AHSP ikut diperbarui.` : 'Kode diganti.' };
}

export function setField(k, field, value) {
  const e = hsdOf(k);
  if (!e || !['n', 's', 't'].includes(field)) return false;
  if (field === 't' && (!isKost(k) || !/^[ABC]$/.test(value))) return false;
  e[field] = String(value ?? '');
  buildHM();
  save();
  return true;
}

export function setNote(k, text) {
  const t = String(text ?? '').trim();
  if (t) setMap('src')[k] = t;
  else if (S.set.src) delete S.set.src[k];
  save();
}

/** Deletes an entry unless an analysis uses it; its per-code records go with it. */
export function delEntry(k) {
  const users = codeUsers(k);
  if (users.length) {
    return { ok: false, msg: `${k} masih dipakai di AHSP ${users.map((a) => a.k).join(', ')}. Hapus dulu dari AHSP tersebut.` };
  }
  const i = S.hsd.findIndex((e) => e.k === k);
  if (i < 0) return { ok: false, msg: '' };
  S.hsd.splice(i, 1);
  moveCode(k, null);
  buildHM();
  save();
  return { ok: true, msg: '' };
}

// ---------------------------------------------------------------------------------------------
// The listed rows of the tab

/** Total quantity need per component code from the RAB (volume × coefficient). */
export function needs() {
  const byCode = new Map(S.ahsp.map((a) => [a.k, a]));
  const out = new Map();
  for (const r of S.rab) {
    const a = byCode.get(r.a);
    const v = num(r.v);
    if (!a || !v) continue;
    for (const c of a.c || []) out.set(c.k, (out.get(c.k) || 0) + v * num(c.q));
  }
  return out;
}

export const LIST_MAX = 150;

/**
 * The rows the tab shows. filter: "used" | "all" | "kost" (default "used" when the RAB needs
 * anything); q: search over normalised code and name; zero: only entries without a price.
 */
export function hsdView({ filter, q = '', zero = false } = {}) {
  const need = needs();
  const usedL = S.hsd.filter((e) => need.get(e.k) > 0);
  const kostL = S.hsd.filter((e) => !inDb(e.k));
  const dbL = S.hsd.filter((e) => inDb(e.k));
  const f = filter || (usedL.length ? 'used' : 'all');
  let L = f === 'used' ? usedL : f === 'kost' ? kostL : f === 'all' ? dbL : S.hsd;
  const key = normKey(q);
  if (key) L = L.filter((e) => normKey(e.k).includes(key) || normKey(e.n).includes(key));
  if (zero) L = L.filter((e) => !(e.h > 0));
  const unpriced = L.filter((e) => !(e.h > 0)).length;
  const line = `${unpriced} dari ${L.length} komponen belum berharga` + (L.length > LIST_MAX ? ` (menampilkan ${LIST_MAX} pertama)` : '');
  return {
    filter: f, rows: L.slice(0, LIST_MAX), total: L.length, line, need,
    counts: { used: usedL.length, all: dbL.length, kost: kostL.length },
  };
}
