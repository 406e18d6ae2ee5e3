// Import of a bill of quantities from a workbook or CSV: header-row guess, column defaults,
// group headings, skipped total lines, matching each item to an analysis, and applying the
// chosen items to the RAB in one step (nothing changes before "Terapkan ke RAB").
//
// Exports:
//   readBook(XLSX, bytes, name)    {ok, names, rows(name)} or {ok: false, msg} (SheetJS; CSV as text)
//   guessHeader(rows)              0-based index of the header row among the first 30
//   colName(i) · colOptions(rows, hrow)   "A", "B" … "AA"; the column choices with header text
//   guessCols(header)              {desc, unit, vol, code} (−1 when none)
//   readItems(rows, hrow, cols)    [{i, desc, unit, v, code, group}] items with a volume
//   matchItems(items, opts)        adds {a, s, how, alts, sel, unitDiff} to each item
//   statusLine(items)              the dialog's status text
//   applyItems(items, mode)        → promise of {ok, msg}; mode "add" or "replace"
//   THRESHOLDS                     "Ketat" 0.55, "Sedang" 0.4, "Longgar" 0.28
import { S, save, hooks, rowId } from './state.js';
import { sortRab, newBag } from './rab.js';
import { ahspMatch, normUnit } from './match.js';
import { numID } from './num.js';
import { ROUND } from './round.js';
import { readWorkbook, MAX_WORKBOOK_BYTES } from './ssh.js';
import { parseCSV, decodeText } from './csv.js';

export const THRESHOLDS = [['Ketat', 0.55], ['Sedang', 0.4], ['Longgar', 0.28]];
export const DEFAULT_THRESHOLD = 0.4;
export const FIRST_GROUP = 'Pekerjaan hasil impor';
export const EMPTY = 'Tidak ada baris pekerjaan bervolume. Periksa baris judul dan pilihan kolom.';

/**
 * Reads the file into rows of cells. A CSV is read by the engine's own reader, not SheetJS:
 * SheetJS reads numbers the English way, so a volume written "100,000" (one hundred) would
 * become 100000 and "3.000,000" would become 3; as text they go through the volume rule.
 */
export function readBook(XLSX, bytes, fileName = '') {
  if (/\.csv$/i.test(fileName)) {
    if ((bytes.byteLength ?? bytes.length) > MAX_WORKBOOK_BYTES) return { ok: false, msg: 'File terlalu besar untuk diimpor (maksimal 30 MB).' };
    let rows;
    try { rows = parseCSV(decodeText(bytes, { fatal: true })); } catch { return { ok: false, msg: 'File tidak bisa dibaca.' }; }
    return { ok: true, names: ['CSV'], rows: () => rows };
  }
  return readWorkbook(XLSX, bytes);
}

// Byte-order marks and zero-width characters that some exports put at the start of each line.
const clean = (c) => String(c ?? '').replace(/[\uFEFF\u200B]/g, '').replace(/\s+/g, ' ').trim();

const score = (row) => {
  const t = (row || []).map(clean).join(' | ').toLowerCase();
  return (/uraian|pekerjaan|item/.test(t) ? 2 : 0) + (/vol/.test(t) ? 2 : 0) + (/sat/.test(t) ? 1 : 0) + (/harga|jumlah/.test(t) ? 1 : 0);
};

export function guessHeader(rows) {
  let best = 0, top = -1;
  rows.slice(0, 30).forEach((r, i) => { const s = score(r); if (s > top) { top = s; best = i; } });
  return best;
}

export function colName(i) {
  let s = '', n = i + 1;
  while (n > 0) { const m = (n - 1) % 26; s = String.fromCharCode(65 + m) + s; n = Math.floor((n - 1) / 26); }
  return s;
}

export function colOptions(rows, hrow) {
  const width = Math.max(0, ...rows.slice(0, 80).map((r) => (r || []).length));
  const head = rows[hrow] || [];
  return Array.from({ length: width }, (_, i) => ({ i, text: `${colName(i)}${clean(head[i]) ? ' – ' + clean(head[i]).slice(0, 22) : ''}` }));
}

export function guessCols(header = []) {
  const find = (re) => header.findIndex((c) => re.test(clean(c).toLowerCase()));
  return { desc: find(/uraian|pekerjaan|item/), unit: find(/^sat|satuan/), vol: find(/vol|kuantitas|qty/), code: find(/kode|ahsp|analisa/) };
}

const SKIP = /^(sub\s*)?jumlah|^total|^ppn|^dibulatkan|^terbilang|^pembulatan|^grand\s*total/i;
const NUMBERING = /^\s*(?:[0-9]+(?:\.[0-9]+)*|[ivxlcdm]+|[a-z])\s*[.)]\s*/i;
const SMALL = new Set(['dan', 'atau', 'untuk']);

/** "PEKERJAAN TANAH DAN BATU" → "Pekerjaan Tanah dan Batu"; mixed case stays. */
function groupName(text) {
  if (text !== text.toUpperCase()) return text;
  return text.toLowerCase().split(' ').map((w) => (SMALL.has(w) ? w : w.charAt(0).toUpperCase() + w.slice(1))).join(' ');
}

const cellVolume = (c) => (typeof c === 'number' ? c : numID(clean(c)));

export function readItems(rows, hrow, cols) {
  const items = [];
  let group = FIRST_GROUP;
  for (let i = hrow + 1; i < rows.length; i++) {
    const r = rows[i] || [];
    const desc = clean(r[cols.desc]);
    if (!desc || SKIP.test(desc)) continue;
    const unit = cols.unit >= 0 ? clean(r[cols.unit]) : '';
    const v = cols.vol >= 0 ? cellVolume(r[cols.vol]) : 0;
    if (!(v > 0)) {
      if (!unit) {
        const name = desc.replace(NUMBERING, '').trim();
        if (name.length > 2) group = groupName(name);
      }
      continue;
    }
    items.push({ i, desc, unit, v, code: cols.code >= 0 ? clean(r[cols.code]) : '', group });
  }
  return items;
}

export function matchItems(items, { list = S.ahsp, threshold = DEFAULT_THRESHOLD, templates } = {}) {
  const byCode = new Map();
  for (const a of list) if (!byCode.has(a.k)) byCode.set(a.k, a);
  for (const it of items) {
    const own = it.code && byCode.get(it.code);
    it.alts = own ? [] : ahspMatch(list, it.desc, it.unit, { templates });
    if (own) Object.assign(it, { a: own, s: 1, how: 'kode' });
    else if (it.alts[0] && it.alts[0].s >= threshold) Object.assign(it, { a: it.alts[0].a, s: it.alts[0].s, how: 'mirip' });
    else Object.assign(it, { a: null, s: 0, how: '' });
    it.sel = Boolean(it.a);
    it.unitDiff = Boolean(it.a && it.unit && normUnit(it.unit) !== normUnit(it.a.s));
  }
  return items;
}

/** Chooses an analysis for one item by hand (picker or alternatives). */
export function chooseFor(it, a) {
  Object.assign(it, { a, s: 1, how: 'pilih', sel: true, unitDiff: Boolean(it.unit && normUnit(it.unit) !== normUnit(a.s)) });
}

export function statusLine(items) {
  if (!items.length) return EMPTY;
  const groups = new Set(items.map((x) => x.group)).size;
  const withA = items.filter((x) => x.a).length;
  const sel = items.filter((x) => x.a && x.sel).length;
  return `${items.length} item bervolume dalam ${groups} kelompok · ${withA} punya AHSP · ${sel} akan diimpor`
    + (withA < items.length ? ' · baris kuning perlu dipilih AHSP-nya' : '');
}

const normText = (t) => String(t ?? '').toLowerCase().replace(/[^a-z0-9]+/g, ' ').trim();

function groupFor(name) {
  const g = S.bag.find((b) => b.n.toLowerCase() === name.toLowerCase());
  return g ? g.id : newBag(name);
}

/** "Terapkan ke RAB". Replace mode keeps a version first and stops when it cannot. */
export async function applyItems(items, mode = 'add') {
  const chosen = items.filter((x) => x.a && x.sel);
  if (!chosen.length) return { ok: false, msg: 'Belum ada item yang dipilih.' };
  if (mode === 'replace') {
    let kept = false;
    try { kept = Boolean(hooks.verSave && (await hooks.verSave('impor', 'Otomatis sebelum impor RAB dari Excel'))); } catch { kept = false; }
    if (!kept) return { ok: false, msg: 'Versi cadangan tidak bisa disimpan, jadi RAB lama tidak diganti.' };
    S.rab = [];
    S.bag = [];
  }
  for (const it of chosen) {
    const r = { id: rowId(), a: it.a.k, v: ROUND(it.v, 4), b: groupFor(it.group), vs: 'impor Excel' };
    if (normText(it.desc) !== normText(it.a.n)) r.u = it.desc;
    S.rab.push(r);
  }
  if (!S.bag.length) newBag('Pekerjaan Persiapan');
  sortRab();
  save();
  const skipped = items.length - chosen.length;
  return { ok: true, msg: `${chosen.length} pekerjaan diimpor` + (skipped ? `, ${skipped} baris dilewati` : '') + '. Periksa tab Validasi & audit.' };
}
