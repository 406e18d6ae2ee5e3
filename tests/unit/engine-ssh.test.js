import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import * as XLSXmod from '@e965/xlsx';
import { S } from '../../ui/legacy/engine/state.js';
import { hsSrc } from '../../ui/legacy/engine/prices.js';
import { tokens, headerRow, guessCols, matchRows, readWorkbook, applySSH, sshStatus } from '../../ui/legacy/engine/ssh.js';
import { setup, entry } from './engine-env.js';

const XLSX = XLSXmod.default?.read ? XLSXmod.default : XLSXmod;
const FIXTURE = new URL('../../../shared/fixtures/xlsx/SNI_2025_AHSP.xlsx', import.meta.url);

function workbook(rows) {
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet(rows), 'HSPK 2025');
  return new Uint8Array(XLSX.write(wb, { type: 'array', bookType: 'xlsx' }));
}

const SHEET = [
  ['DAFTAR HARGA SATUAN POKOK KEGIATAN'],
  ['No', 'Uraian Barang', 'Satuan', 'Harga (Rp)'],
  [1, 'Semen Portland (PC) 50 kg', 'kg', 1523.6],
  [2, 'Pekerja', 'OH', 'Rp 142.500'],
  [3, 'Dump truck 7 ton', 'jam', 401000],
  [4, 'Excavator Std. 155 HP', 'Jam', 0],
  [5, 'Batu kali', 'ton', 300000],
  [6, '', 'kg', 5],
];

test('tokens drop stop words and short words; the comma stays inside numbers', () => {
  assert.deepEqual(tokens('Besi beton Ø 0,5 mm untuk tipe A-1 (merk X)'), ['besi', 'beton', '0,5', 'mm']);
});

test('header row and columns are guessed from the header words', () => {
  assert.equal(headerRow(SHEET), 1);
  assert.deepEqual(guessCols(SHEET[1]), { name: 1, unit: 2, price: 3 });
  assert.deepEqual(guessCols(['nama', 'sat.', 'nilai']), { name: 0, unit: 1, price: 2 });
  assert.deepEqual(guessCols(['nama', 'satuannya', 'x']), { name: 0, unit: -1, price: -1 });
  assert.equal(headerRow([[1, 2], [3, 4]]), 0);
});

test('rows match components with the same unit when at least 0.6 of the tokens agree', () => {
  setup();
  const rows = matchRows(SHEET, guessCols(SHEET[1]), 1);
  const by = Object.fromEntries(rows.map((r) => [r.name, r]));
  assert.deepEqual(Object.keys(by), ['Semen Portland (PC) 50 kg', 'Pekerja', 'Dump truck 7 ton', 'Batu kali']);
  assert.equal(by['Pekerja'].m.k, 'L.01');
  assert.equal(by['Pekerja'].pct, 100);
  assert.equal(by['Pekerja'].price, 142500);
  // "dump truck 7 ton" vs "Dump Truck - 7 Ton": 4 shared of 4 → 1
  assert.equal(by['Dump truck 7 ton'].m.k, 'E.13.c');
  // "semen portland pc 50 kg" vs "Portland Cement (PC)": 2 shared ÷ max(3, 3) = 0.67
  assert.equal(by['Semen Portland (PC) 50 kg'].m.k, 'M.23');
  assert.equal(by['Semen Portland (PC) 50 kg'].pct, 67);
  assert.equal(by['Batu kali'].m, null, 'unit ton differs from m3');
  assert.equal(sshStatus(rows, 2), '4 baris harga, 3 cocok dengan komponen aplikasi, 2 dipilih.');
});

test('a workbook round trip applies the chosen prices with the file as origin', () => {
  setup();
  entry('L.01').a = 1;
  const wb = readWorkbook(XLSX, workbook(SHEET));
  assert.equal(wb.ok, true);
  assert.deepEqual(wb.names, ['HSPK 2025']);
  const rows = wb.rows('HSPK 2025');
  const matched = matchRows(rows, guessCols(rows[headerRow(rows)])).filter((r) => r.m);
  assert.equal(applySSH(matched, 'HSPK Kota Malang 2025.xlsx'), '3 harga dasar diperbarui dari file HSPK/SSH.');
  assert.deepEqual([entry('L.01').h, entry('M.23').h, entry('E.13.c').h], [142500, 1524, 401000]);
  assert.ok(!('a' in entry('L.01')));
  assert.equal(hsSrc(entry('M.23')), 'HSPK/SSH: HSPK Kota Malang 2025');
});

test('damaged, empty or huge workbooks are refused and change nothing', () => {
  setup();
  const before = JSON.stringify(S.hsd);
  const cases = [
    [new Uint8Array([0x50, 0x4b, 0x03, 0x04, 1, 2, 3, 4, 5]), 'File tidak bisa dibaca.'],
    [new Uint8Array(30 * 1024 * 1024 + 1), 'File terlalu besar untuk diimpor (maksimal 30 MB).'],
  ];
  for (const [bytes, msg] of cases) assert.deepEqual(readWorkbook(XLSX, bytes), { ok: false, msg });
  const empty = readWorkbook(XLSX, workbook([]));
  assert.deepEqual(empty.ok ? matchRows(empty.rows(empty.names[0]), { name: 0, unit: 1, price: 2 }) : [], []);
  assert.equal(JSON.stringify(S.hsd), before);
});

test('a real workbook without a price column yields no rows', { skip: !existsSync(FIXTURE) && 'shared fixtures folder absent' }, () => {
  setup();
  const wb = readWorkbook(XLSX, new Uint8Array(readFileSync(FIXTURE)));
  assert.equal(wb.ok, true);
  const rows = wb.rows(wb.names[0]);
  const cols = guessCols(rows[headerRow(rows)]);
  assert.equal(cols.price, -1);
  assert.deepEqual(matchRows(rows, cols), []);
});
