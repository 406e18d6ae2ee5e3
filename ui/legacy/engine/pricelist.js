// The price list as CSV: export "harga-dasar.csv" and import of a price list. A file that is
// damaged, empty or too large changes no price.
import { S, save } from './state.js';
import { decodeText, parseCSV, isHeaderRow, csvCell, csvQuoted } from './csv.js';
import { rpNum } from './num.js';
import { putPrice, buildHM } from './prices.js';

export const MAX_IMPORT_BYTES = 20 * 1024 * 1024;
export const UNREADABLE = 'File tidak bisa dibaca.';
export const TOO_BIG = 'File terlalu besar untuk diimpor (maksimal 20 MB).';
export const NO_ROWS = 'File ini tidak berisi baris harga (kode, uraian, satuan, harga).';

export function exportCSV() {
  const lines = ['kode,uraian,satuan,harga'];
  for (const e of S.hsd) lines.push([csvCell(e.k), csvQuoted(e.n), csvCell(e.s), e.h || 0].join(','));
  return { name: 'harga-dasar.csv', text: lines.join('\r\n') + '\r\n' };
}

/** Text of an imported file, or null when it is not text (bad UTF-8, binary content). */
export function readText(bytes) {
  try {
    const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    const utf16 = (b[0] === 0xff && b[1] === 0xfe) || (b[0] === 0xfe && b[1] === 0xff);
    const text = utf16 ? decodeText(b) : decodeText(b, { fatal: true });
    return text.includes('\u0000') ? null : text;
  } catch {
    return null;
  }
}

/** Rows of a price list: code, name, unit and price of every row with at least four cells. */
export function priceRows(text) {
  const rows = parseCSV(text);
  if (rows.length && isHeaderRow(rows[0])) rows.shift();
  return rows.filter((r) => r.length >= 4 && r[0] !== '')
    .map((r) => ({ k: r[0], n: r[1], s: r[2], h: rpNum(r[3]) }));
}

/** "Impor harga (CSV)": returns {ok, n, msg}. */
export function importCSV(bytes, fileName) {
  const size = bytes.byteLength ?? bytes.length;
  if (size > MAX_IMPORT_BYTES) return { ok: false, n: 0, msg: TOO_BIG };
  const text = readText(bytes);
  if (text === null) return { ok: false, n: 0, msg: UNREADABLE };
  const rows = priceRows(text);
  if (!rows.length) return { ok: false, n: 0, msg: NO_ROWS };
  const origin = `Impor daftar harga (CSV): ${fileName}`;
  const byCode = new Map(S.hsd.map((e) => [e.k, e]));
  for (const r of rows) {
    let e = byCode.get(r.k);
    if (e) { e.n = r.n; e.s = r.s; } else { e = { k: r.k, n: r.n, s: r.s, h: 0 }; S.hsd.push(e); byCode.set(r.k, e); }
    putPrice(e, r.h, origin);
  }
  buildHM();
  save();
  return { ok: true, n: rows.length, msg: `${rows.length} harga diimpor.` };
}
