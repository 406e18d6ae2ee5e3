// One-off extraction of the buildings-field rows the database takes from the
// shared coefficient workbook. The workbook is not part of the repository, so
// the rows taken are written to data/ahsp/ck_supplements.csv, which the
// converter reads. Usage: node tools/ahsp/extract-ck.mjs <SNI_2025_AHSP.xlsx>
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import * as XLSX from '@e965/xlsx';
import { writeCsv } from './csv.mjs';

// Works that a water-resources estimate borrows from the buildings field:
// preparation, earthwork, reinforcement, concrete, formwork and foundations,
// plus every code the templates and model recipes name.
const PREFIXES = ['1.1.', '1.2.', '1.3.', '2.2.1.', '2.2.2.1.', '2.2.2.2.'];
const NAMED = ['1.4.1.6'];

export const wanted = (code) => NAMED.includes(code) || PREFIXES.some((p) => code.startsWith(p));

// The workbook was saved through a Latin-1 step: "â‰¥" is "≥", "Ã¸" is "ø".
export function fixMojibake(s) {
  if (!/[ÃâÎÏÂ]/.test(s)) return s;
  const bytes = Uint8Array.from([...s].map((ch) => {
    const cp = ch.codePointAt(0);
    return cp < 256 ? cp : CP1252[ch] ?? 0x3f;
  }));
  const decoded = new TextDecoder('utf-8', { fatal: false }).decode(bytes);
  return decoded.includes('\uFFFD') ? s : decoded;
}
const CP1252 = { '€': 0x80, '‚': 0x82, 'ƒ': 0x83, '„': 0x84, '…': 0x85, '†': 0x86, '‡': 0x87, 'ˆ': 0x88, '‰': 0x89, 'Š': 0x8a, '‹': 0x8b, 'Œ': 0x8c, 'Ž': 0x8e, '‘': 0x91, '’': 0x92, '“': 0x93, '”': 0x94, '•': 0x95, '–': 0x96, '—': 0x97, '˜': 0x98, '™': 0x99, 'š': 0x9a, '›': 0x9b, 'œ': 0x9c, 'ž': 0x9e, 'Ÿ': 0x9f };

function main(path) {
  const wb = XLSX.read(readFileSync(path));
  const rows = XLSX.utils.sheet_to_json(wb.Sheets[wb.SheetNames[0]], { header: 1 }).slice(1);
  const out = rows
    .filter((r) => typeof r[1] === 'string' && wanted(r[1]))
    .map((r) => [r[0], r[1], fixMojibake(String(r[2])), r[3], r[4], fixMojibake(String(r[5])), r[6],
      // The cell type is kept: text cells hold the coefficient as printed,
      // number cells may have lost a decimal point on the way into the workbook.
      String(r[7]), typeof r[7] === 'number' ? 'n' : 's']);
  const target = fileURLToPath(new URL('../../data/ahsp/ck_supplements.csv', import.meta.url));
  writeFileSync(target, writeCsv(['id', 'kode_ahsp', 'nama_ahsp', 'kode_item_lookup', 'kategori', 'item', 'satuan', 'koefisien', 'cell'], out));
  console.log(`${out.length} rows, ${new Set(out.map((r) => r[1])).size} analyses -> ${target}`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main(process.argv[2]);
