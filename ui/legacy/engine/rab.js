// The RAB computation every tab, report and module uses, and what is derived from it.
//
// Exports:
//   calc()             {rows, used, need, sub, ppn, total, bul, gs, rk}; see `calc` below
//   roman(n)           I, II, III …
//   rounded(total)     the "Dibulatkan" total: round(total ÷ 1,000) × 1,000
//   sortRab()          stable sort of S.rab by group position (unknown groups last)
//   newBag(name)       appends a group and returns its id
//   sgJoin(rows)       [{sg} | {row}]: sub-heading lines before the rows that start them
//   rabCSV(c, draft)   the "Ekspor CSV" text (without byte-order mark) and its file name
//   composition(c)     labour / materials / equipment / BU&K shares of `sub`
//   STD_GROUPS         standard group names offered when naming a group
//
// calc is exact: amounts are unit price × volume, never rounded; only display rounds.
// Each analysis is priced once per call however many rows use it; nothing is kept between
// calls, so a changed price, coefficient or setting shows at the next call.
import { S, bagId } from './state.js';
import { unit, incomplete, compSum, ohPct } from './analysis.js';
import { typ, priceOf } from './prices.js';
import { ROUND } from './round.js';
import { num } from './num.js';
import { csvQuoted } from './csv.js';

export const STD_GROUPS = [
  'Pekerjaan Persiapan', 'Pekerjaan Penerapan SMKK', 'Pekerjaan Pembersihan Lahan',
  'Pekerjaan Pengeringan (Dewatering)', 'Pekerjaan Tanah', 'Pekerjaan Galian Alur Sungai / Saluran',
  'Pekerjaan Tanggul', 'Pekerjaan Cerucuk dan Turap', 'Pekerjaan Pondasi', 'Pekerjaan Pasangan',
  'Pekerjaan Bronjong', 'Pekerjaan Beton', 'Pekerjaan Pintu dan Hidromekanik', 'Pekerjaan Pipa dan Sumur',
  'Pekerjaan Pengaman Pantai', 'Pekerjaan Pelengkap', 'Pekerjaan Lain-lain',
];

const ROMAN = [[1000, 'M'], [900, 'CM'], [500, 'D'], [400, 'CD'], [100, 'C'], [90, 'XC'], [50, 'L'], [40, 'XL'], [10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I']];
export function roman(n) {
  let out = '', v = Math.floor(n);
  for (const [size, sym] of ROMAN) while (v >= size) { out += sym; v -= size; }
  return out;
}

export const rounded = (total) => ROUND(total / 1000, 0) * 1000;

const vol = (r) => {
  const v = Number(r.v);
  return Number.isFinite(v) ? v : 0;
};

/** First working analysis per code (later duplicates never win). */
function byCode() {
  const m = new Map();
  for (const a of S.ahsp) if (!m.has(a.k)) m.set(a.k, a);
  return m;
}

/**
 * rows: {r, i, a, hs, j, bi, g, k, no, u, ic} per RAB row (ic: the analysis is incomplete);
 * used: analyses in order of first use; need: code → Σ coefficient × volume;
 * sub, ppn, total, bul (rounded total); gs: groups with rows {id, n, no, rows, sum};
 * rk: group position → rank among the numbered groups.
 */
export function calc() {
  const A = byCode();
  const pos = new Map(S.bag.map((b, i) => [b.id, i]));
  const seen = new Map();   // code → {a, hs, ic, v} or null for an unknown code
  const used = [];
  const need = new Map();
  const per = S.bag.map(() => ({ rows: [], sum: 0 }));
  const rows = new Array(S.rab.length);
  let sub = 0;
  for (let i = 0; i < S.rab.length; i++) {
    const r = S.rab[i];
    let p = seen.get(r.a);
    if (p === undefined) {
      const a = A.get(r.a);
      p = a ? { a, hs: unit(a), ic: incomplete(a), v: 0 } : null;
      seen.set(r.a, p);
      if (p) used.push(a);
    }
    const v = vol(r);
    const hs = p ? p.hs : 0;
    const j = hs * v;
    const bi = pos.get(r.b) ?? 0;
    const g = per[bi];
    const row = { r, i, a: p ? p.a : null, hs, j, bi, g: g ? S.bag[bi].n : '', k: 0, no: '', u: r.u || (p ? p.a.n : ''), ic: p ? p.ic : false };
    rows[i] = row;
    sub += j;
    if (g) { g.rows.push(row); g.sum += j; }
    if (p) p.v += v;
  }
  // Quantities are gathered per analysis first: one pass over each analysis's components
  // instead of one per row.
  for (const p of seen.values()) {
    if (!p) continue;
    for (const c of p.a.c) need.set(c.k, (need.get(c.k) || 0) + num(c.q) * p.v);
  }
  const gs = [];
  const rk = new Map();
  per.forEach((g, bi) => {
    if (!g.rows.length) return;
    rk.set(bi, gs.length);
    const no = roman(gs.length + 1);
    g.rows.forEach((row, n) => { row.k = n + 1; row.no = `${no}.${n + 1}`; });
    gs.push({ id: S.bag[bi].id, n: S.bag[bi].n, no, rows: g.rows, sum: g.sum });
  });
  const ppn = (sub * num(S.set.ppn)) / 100;
  const total = sub + ppn;
  return { rows, used, need, sub, ppn, total, bul: rounded(total), gs, rk };
}

export function sortRab() {
  const pos = new Map(S.bag.map((b, i) => [b.id, i]));
  const at = (r) => (pos.has(r.b) ? pos.get(r.b) : Infinity);
  S.rab = S.rab.map((r, i) => [r, i]).sort((x, y) => at(x[0]) - at(y[0]) || x[1] - y[1]).map((x) => x[0]);
}

export function newBag(name) {
  const id = bagId();
  S.bag.push({ id, n: name });
  return id;
}

/** Rows with a sub-heading line before each row whose `sg` is set and differs from the previous row's. */
export function sgJoin(rows) {
  const out = [];
  let prev = '';
  for (const row of rows) {
    const sg = (row.r || row).sg || '';
    if (sg && sg !== prev) out.push({ sg });
    prev = sg;
    out.push({ row });
  }
  return out;
}

/** "Ekspor CSV": {name, text}; a draft gets its own file name and first line. */
export function rabCSV(c = calc(), draft = false) {
  const ppnPct = num(S.set.ppn);
  const L = [];
  if (draft) L.push('DRAF - BELUM TERVALIDASI');
  L.push('No,Kode AHSP,Uraian,Satuan,Volume,Harga satuan,Jumlah');
  for (const g of c.gs) {
    L.push(`${g.no},,${csvQuoted(g.n.toUpperCase())}`);
    for (const row of g.rows) {
      if (!row.a) continue;
      L.push([row.no, row.a.k, csvQuoted(row.u), row.a.s, row.r.v, ROUND(row.hs, 0), ROUND(row.j, 0)].join(','));
    }
  }
  L.push(`,,,,,Jumlah,${ROUND(c.sub, 0)}`);
  L.push(`,,,,,PPN ${ppnPct}%,${ROUND((c.sub * ppnPct) / 100, 0)}`);
  L.push(`,,,,,Total,${ROUND(c.sub * (1 + ppnPct / 100), 0)}`);
  return { name: draft ? 'DRAF RAB.csv' : 'RAB.csv', text: L.join('\n') };
}

/** Cost composition: labour, materials and equipment from `need` × prices, BU & K on their sum. */
export function composition(c = calc()) {
  const s = { A: 0, B: 0, C: 0 };
  for (const [k, q] of c.need) s[typ(k)] += q * priceOf(k);
  const bk = ((s.A + s.B + s.C) * ohPct()) / 100;
  const share = (v) => (c.sub ? (v / c.sub) * 100 : 0);
  const lines = [['Upah tenaga kerja', s.A], ['Bahan', s.B], ['Peralatan', s.C], ['BU & K', bk]]
    .map(([n, v]) => ({ n, v, pct: share(v) }));
  const tot = s.A + s.B + s.C + bk;
  return { lines, total: tot, pct: share(tot) };
}

/** Unit cost of a row's analysis by class, before BU & K (documents and reports). */
export const rowCost = (a) => (a ? compSum(a) : { A: 0, B: 0, C: 0 });

/**
 * Where later features plug into the RAB tab; each does nothing until it exists:
 * suggest(row) → suggested days of a row (schedule); span() → {T, kal} total working and
 * calendar days; openVolume(id) opens a row in the Volume tab; gate() → "ok" | "draft" |
 * null (validation gate before exports); excel() the Excel export; report() the report tab.
 */
export const rabHooks = { suggest: null, span: null, openVolume: null, gate: null, excel: null, report: null };
