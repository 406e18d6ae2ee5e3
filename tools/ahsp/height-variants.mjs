// Height-difference variants: the appendix prints the full table of stone,
// brick and gabion masonry for the lowest band only (0 s.d. 1 m') and gives
// the labour of the higher bands in a "Koefisien Tenaga Kerja" table. A
// variant is the printed band-1 analysis with the labour of its band taken
// from that table; the haulage coefficient (T.15.c) is named in the note,
// not added, because its price depends on the haul the user chooses.
import { looseCode } from './appendix.mjs';
import { parseCoef } from './numbers.mjs';

const TABLE_HEAD = /^Kode\s+Beda\s+Tinggi/i;
const TITLE = /Koefisien Tenaga Kerja\s+(A\.\d\.\d{2}\.[0-9a-z.]*[0-9a-z])/i;
const CODE_CELL = /^(A\.\d\.\d{2}\.[0-9a-z.]*[0-9a-z])/i;
// "b) > 1 s.d. 2 m' 0,9754 …", "10) > 9 s.d. 10 m' …", "a. 0 s.d. 1 m' …"
const BAND_ROW = /^\S+[.)]\s+(?:>\s*)?(\d+)\s*s\.d\.?\s*(\d+)\s*m['’]\s+(.*)$/;
const BAND_LETTERS = 'abcdefghij';

/** Every labour table by band, keyed by the loose code it is titled with. */
export function findLabourTables(lines) {
  const tables = new Map();
  for (let i = 0; i < lines.length; i++) {
    if (!TABLE_HEAD.test(lines[i].s)) continue;
    const key = TITLE.exec(lines[i - 1]?.s || '')?.[1] || CODE_CELL.exec(lines[i + 1]?.s || '')?.[1];
    if (!key) continue;
    const bands = [];
    for (let j = i + 1; j < Math.min(lines.length, i + 20); j++) {
      const m = BAND_ROW.exec(lines[j].s);
      if (!m) { if (bands.length) break; continue; }
      const values = m[3].split(/\s+/).map((t) => parseCoef(t)?.value ?? null);
      bands.push({ from: Number(m[1]), to: Number(m[2]), values });
    }
    tables.set(looseCode(key), { key, page: lines[i].p, bands });
  }
  return tables;
}

/** The band a listed code stands for: final letter a–j, or final number 1–10 (0 = 0 s.d. 1 m'). */
export function bandOf(code) {
  const m = /^(.*)\.([a-j]|10|[1-9])$/.exec(code);
  if (!m) return null;
  const band = /\d/.test(m[2]) ? Number(m[2]) - 1 : BAND_LETTERS.indexOf(m[2]);
  return { group: m[1], band };
}

export const bandLetter = (band) => BAND_LETTERS[band];

/** The labour table of a group: titled with the group itself or with its parent (one table for mortar types 1–4). */
export function labourTableOf(tables, group) {
  const parent = group.replace(/\.[^.]+$/, '');
  return tables.get(looseCode(group)) || tables.get(looseCode(parent)) || null;
}

const decimal = (x) => String(x).replace('.', ',');
// The table and the printed band-1 analysis round their last digit apart (0,0615 / 0,0616).
const SAME_PRINT = 1.5e-4;

const rowOfBand = (table, band) => table.bands.find((b) => b.from === band && b.to === band + 1);

/**
 * Labour coefficients of one band. The printed analysis the variant is built
 * from must carry exactly the labour of its own band in the table, so that a
 * column can never land on the wrong worker. Returns {labour, haul} or {why}.
 */
export function bandLabour(table, band, baseBand, baseLabour) {
  const row = rowOfBand(table, band);
  const own = rowOfBand(table, baseBand);
  if (!row || !own) return { why: `baris beda tinggi ${row ? baseBand : band} s.d. ${(row ? baseBand : band) + 1} m' tidak ada di Tabel Koefisien Tenaga Kerja ${table.key}` };
  const n = baseLabour.length;
  const labour = row.values.slice(0, n);
  if (labour.length < n || labour.some((v) => !(v > 0))) return { why: `kolom tenaga kerja ${table.key} untuk ${band} s.d. ${band + 1} m' tidak terbaca` };
  const mismatch = baseLabour.findIndex((q, k) => !(Math.abs(own.values[k] - q) <= SAME_PRINT));
  if (mismatch >= 0) return { why: `kolom ${mismatch + 1} tabel ${table.key} (${own.values[mismatch] ?? 'kosong'}) tidak sama dengan tenaga kerja AHSP dasar (${baseLabour[mismatch]})` };
  const haul = row.values[n];
  return { labour, haul: haul > 0 ? haul : null };
}

export function heightNote(baseCode, tableKey, band, haul) {
  const head = `Disusun dari AHSP ${baseCode} dengan koefisien tenaga kerja Tabel Koefisien Tenaga Kerja ${tableKey} untuk beda tinggi ${band} s.d. ${band + 1} m'.`;
  if (!haul) return head;
  return `${head} Koefisien langsiran (T.15.c) = ${decimal(haul)}, belum termasuk; tambahkan biaya langsiran sesuai catatan lampiran bila diperlukan.`;
}

/** The listed description with its band ending written one way: "beda tinggi > 1 s.d. 2 m'". */
export function heightDescription(listed, band) {
  const ending = /([,;]\s*)?beda\s+tinggi\s*>?\s*\d+\s*s\.d\.?\s*\d+\s*m['’]?\s*$/i;
  const m = ending.exec(listed);
  const stem = m ? listed.slice(0, m.index) : listed;
  const sep = m?.[1] ? m[1].trim() : ',';
  return `${stem.trimEnd()}${sep} beda tinggi > ${band} s.d. ${band + 1} m'`;
}
