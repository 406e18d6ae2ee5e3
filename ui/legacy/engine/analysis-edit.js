// The user's own analyses ("AHSP manual"): new codes, saving from the editor, deletion,
// coefficient edits, and the CSV import with its template.
//
// Exports:
//   nextAm()                         "AM." + the smallest three-digit number no analysis uses
//   copyDraft(src) / editDraft(a)    initial editor values for a copy / an edit
//   addComp(draft, code) → msg|''    adds a component with coefficient 0 unless already present
//   saveAnalysis(draft, oldCode)     → {ok, msg, k}; replaces the edited analysis or appends
//   deleteAnalysis(code) → rows removed (with its RAB rows and its productivity record)
//   setCoef(code, i, q)              coefficient of a user analysis's component
//   importAhspCSV(text) → msg        groups rows by code into user analyses
//   TEMPLATE_CSV, TEMPLATE_NAME      the template download
import { S, save } from './state.js';
import { hsdOf } from './prices.js';
import { num } from './num.js';
import { parseCSV } from './csv.js';

const AM = /^AM\.(\d{3,})$/;

export function nextAm() {
  const used = new Set(S.ahsp.map((a) => AM.exec(a.k)).filter(Boolean).map((m) => Number(m[1])));
  let n = 1;
  while (used.has(n)) n++;
  return 'AM.' + String(n).padStart(3, '0');
}

const cloneComps = (c) => (c || []).map((x) => (x.n ? { k: x.k, q: num(x.q), n: x.n } : { k: x.k, q: num(x.q) }));

export const newDraft = () => ({ k: nextAm(), n: '', s: '', d: '', c: [] });
export const editDraft = (a) => ({ k: a.k, n: a.n, s: a.s, d: a.d || '', c: cloneComps(a.c) });
/** A copy: new code, "(modifikasi)" appended unless the source is a fresh draft that keeps its text. */
export const copyDraft = (a, keepName = false) => ({
  k: nextAm(), n: keepName ? a.n : `${a.n} (modifikasi)`, s: a.s, d: a.d || '', c: cloneComps(a.c),
});

export function addComp(draft, code, q = 0) {
  if (draft.c.some((c) => c.k === code)) return `Komponen ${code} sudah ada di AHSP ini.`;
  draft.c.push({ k: code, q: num(q) });
  return '';
}

/** Carries a changed analysis code into the RAB rows and the recent list. */
function carryCode(from, to) {
  for (const r of S.rab) if (r.a === from) r.a = to;
  S.recent = S.recent.map((k) => (k === from ? to : k));
}

export function saveAnalysis(draft, oldCode = null) {
  const k = String(draft.k ?? '').trim(), n = String(draft.n ?? '').trim(), s = String(draft.s ?? '').trim();
  if (!k || !n || !s) return { ok: false, msg: 'Kode, uraian, dan satuan wajib diisi.' };
  if (S.ahsp.some((a) => a.k === k && !(a.u && a.k === oldCode))) return { ok: false, msg: `Kode ${k} sudah dipakai. Gunakan kode lain.` };
  if (!draft.c.length) return { ok: false, msg: 'Tambahkan minimal satu komponen.' };
  const a = { k, n, s, d: String(draft.d ?? '').trim(), u: 1, c: cloneComps(draft.c) };
  const i = oldCode ? S.ahsp.findIndex((x) => x.u && x.k === oldCode) : -1;
  if (i >= 0) S.ahsp[i] = a; else S.ahsp.push(a);
  if (oldCode && oldCode !== k) carryCode(oldCode, k);
  save();
  return { ok: true, msg: '', k };
}

/** Removes a user analysis, every RAB row using it and its productivity record. */
export function deleteAnalysis(code) {
  const i = S.ahsp.findIndex((a) => a.u && a.k === code);
  if (i < 0) return -1;
  S.ahsp.splice(i, 1);
  const before = S.rab.length;
  S.rab = S.rab.filter((r) => r.a !== code);
  if (Array.isArray(S.set.prdL)) S.set.prdL = S.set.prdL.filter((p) => p.k !== code);
  save();
  return before - S.rab.length;
}

export function setCoef(code, i, q) {
  const a = S.ahsp.find((x) => x.u && x.k === code);
  const v = Number(q);
  if (!a || !a.c[i] || !Number.isFinite(v) || v < 0) return false;
  a.c[i].q = v;
  save();
  return true;
}

// ---------------------------------------------------------------------------------------------
// CSV

export const TEMPLATE_NAME = 'templat-ahsp.csv';
// The comma in "0,025" is quoted so that the program reads its own template as written.
export const TEMPLATE_CSV = 'kode_ahsp,uraian,satuan,kode_komponen,koefisien,divisi\n'
  + 'A.01,Galian tanah biasa,m3,L.01,0.75,Divisi 2 Pekerjaan Tanah\n'
  + 'A.01,Galian tanah biasa,m3,L.04,"0,025",Divisi 2 Pekerjaan Tanah\n';

export const CSV_HELP = 'Format CSV: kode_ahsp, uraian, satuan, kode_komponen, koefisien, divisi (opsional). Satu baris per komponen. Kode komponen harus ada di tab Harga dasar.';

/** Groups the rows by code into user analyses; returns the report shown to the user. */
export function importAhspCSV(text) {
  const rows = parseCSV(text);
  if (rows.length && !/\d/.test(rows[0][4] ?? '')) rows.shift();
  const groups = new Map();
  for (const r of rows) {
    if (r.length < 5 || !r[0]) continue;
    if (!groups.has(r[0])) groups.set(r[0], { k: r[0], n: r[1], s: r[2], d: r[5] || '', u: 1, c: [] });
    const a = groups.get(r[0]);
    const q = num(r[4]);
    const same = a.c.find((c) => c.k === r[3]);
    if (same) same.q = q; else a.c.push({ k: r[3], q });
  }
  const missing = new Set();
  for (const a of groups.values()) {
    const i = S.ahsp.findIndex((x) => x.k === a.k);
    if (i >= 0) S.ahsp[i] = a; else S.ahsp.push(a);
    for (const c of a.c) if (!hsdOf(c.k)) missing.add(c.k);
  }
  if (groups.size) save();
  let msg = `${groups.size} AHSP diimpor.`;
  if (missing.size) msg += `\nKomponen belum ada harganya: ${[...missing].slice(0, 15).join(', ')}`;
  return msg;
}
