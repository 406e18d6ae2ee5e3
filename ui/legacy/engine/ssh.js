// HSPK/SSH price lists from Excel: header and column guessing, matching each priced row to a
// component of the project by shared name tokens, and applying the chosen matches.
import { S, save } from './state.js';
import { rpNum } from './num.js';
import { ROUND } from './round.js';
import { normUnit, putPrice, hsdOf, buildHM } from './prices.js';

export const MAX_WORKBOOK_BYTES = 30 * 1024 * 1024;
export const SHOW_MAX = 600;
export const MIN_SCORE = 0.6;

// Words that say nothing about what a component is.
const STOP = new Set(['dan', 'atau', 'untuk', 'yang', 'dengan', 'per', 'ukuran', 'uk', 'tebal', 'jenis',
  'type', 'tipe', 'kelas', 'isi', 'merk']);

export function tokens(text) {
  return String(text ?? '').toLowerCase().replace(/[^a-z0-9,]/g, ' ').split(/\s+/)
    .filter((w) => w.length >= 2 && !STOP.has(w));
}

const NAME = /uraian|nama|barang|jenis/i;

/** Index of the header row: the first row with a name-like cell, else the first row. */
export function headerRow(rows) {
  const i = rows.findIndex((r) => (r || []).some((c) => NAME.test(String(c ?? ''))));
  return i < 0 ? 0 : i;
}

/** Default columns: the first header cell matching each pattern (−1 when none). */
export function guessCols(header = []) {
  const find = (re) => header.findIndex((c) => re.test(String(c ?? '')));
  return { name: find(NAME), unit: find(/\b(satuan|sat)\b/i), price: find(/harga|nilai|rp/i) };
}

const cellPrice = (c) => (typeof c === 'number' ? c : rpNum(c));

/** Price-list entries prepared for matching, grouped by normalised unit. */
function entryIndex() {
  const byUnit = new Map();
  for (const e of S.hsd) {
    const u = normUnit(e.s);
    if (!byUnit.has(u)) byUnit.set(u, []);
    byUnit.get(u).push({ e, t: new Set(tokens(e.n)) });
  }
  return byUnit;
}

/** The best entry for a row's name tokens within its unit, when it scores at least 0.6. */
function best(cands, rowT) {
  let top = null;
  for (const { e, t } of cands) {
    const found = rowT.filter((w) => t.has(w)).length;
    if (!found) continue;
    const s = found / Math.max(t.size, MIN_SCORE * rowT.length);
    if (s >= MIN_SCORE && (!top || s > top.s)) top = { k: e.k, n: e.n, s };
  }
  return top;
}

/** Every row with a name and a price above 0, with its best match (or none). */
export function matchRows(rows, cols, head = headerRow(rows)) {
  const idx = entryIndex();
  const out = [];
  for (let i = head + 1; i < rows.length; i++) {
    const r = rows[i] || [];
    const name = String(r[cols.name] ?? '').trim();
    const price = cols.price >= 0 ? cellPrice(r[cols.price]) : 0;
    if (!name || !(Number.isFinite(price) && price > 0)) continue;
    const unit = cols.unit >= 0 ? String(r[cols.unit] ?? '').trim() : '';
    const m = best(idx.get(normUnit(unit)) || [], tokens(name));
    out.push({ i, name, unit, price, m, pct: m ? Math.min(100, Math.round(m.s * 100)) : 0 });
  }
  return out;
}

export const sshStatus = (rows, selected) =>
  `${rows.length} baris harga, ${rows.filter((r) => r.m).length} cocok dengan komponen aplikasi, ${selected} dipilih.`;

/** Reads a workbook with SheetJS → {ok, names, rows(name)} or {ok: false, msg}. */
export function readWorkbook(XLSX, bytes) {
  if ((bytes.byteLength ?? bytes.length) > MAX_WORKBOOK_BYTES) {
    return { ok: false, msg: 'File terlalu besar untuk diimpor (maksimal 30 MB).' };
  }
  try {
    const wb = XLSX.read(bytes, { type: 'array' });
    if (!wb.SheetNames.length) return { ok: false, msg: 'File tidak bisa dibaca.' };
    const rows = (name) => XLSX.utils.sheet_to_json(wb.Sheets[name], { header: 1, raw: true, defval: '' });
    return { ok: true, names: wb.SheetNames.slice(), rows };
  } catch {
    return { ok: false, msg: 'File tidak bisa dibaca.' };
  }
}

/** "Terapkan harga terpilih": each chosen match gets the rounded price and the file as origin. */
export function applySSH(chosen, fileName) {
  const origin = `HSPK/SSH: ${String(fileName).replace(/\.[^.]*$/, '')}`;
  let n = 0;
  for (const r of chosen) {
    const e = r.m && hsdOf(r.m.k);
    if (!e) continue;
    putPrice(e, ROUND(r.price, 0), origin);
    n++;
  }
  buildHM();
  if (n) save();
  return `${n} harga dasar diperbarui dari file HSPK/SSH.`;
}
