// Import of a bill of quantities: header guess, columns, group headings, skipped totals,
// matching, and applying (add and replace) without leaving half an import behind.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import * as XLSX from '@e965/xlsx';
import { setup } from './engine-env.js';
import { S, hooks } from '../../ui/legacy/engine/state.js';
import * as B from '../../ui/legacy/engine/boq-import.js';

const FIX = fileURLToPath(new URL('../../../shared/fixtures/', import.meta.url));
const noFix = (p) => !existsSync(FIX + p) && `fixture ${p} is absent (../shared/fixtures)`;

const book = (rows) => new Uint8Array(XLSX.write({ SheetNames: ['RAB'], Sheets: { RAB: XLSX.utils.aoa_to_sheet(rows) } }, { type: 'array', bookType: 'xlsx' }));

const SHEET = [
  ['RENCANA ANGGARAN BIAYA'],
  ['Proyek: Rehab saluran'],
  ['No', 'Uraian Pekerjaan', 'Kode', 'Satuan', 'Volume', 'Harga Satuan', 'Jumlah Harga'],
  ['I.', 'PEKERJAAN PERSIAPAN DAN PEMBERSIHAN'],
  ['1', 'Galian tanah biasa', '', 'm3', '12,5 m3', 0, 0],
  ['', 'JUMLAH PEKERJAAN PERSIAPAN', '', '', '', '', 1000],
  ['II.', 'PEKERJAAN TANAH'],
  ['1', 'Pasangan batu kali', 'A.1.02.1', 'm2', 2, 0, 0],
  ['2', 'Pasangan lain', '', 'm3', '-', 0, 0],
  ['3', 'Pekerjaan tanpa volume', '', 'm3', '', 0, 0],
  ['4', 'Bongkar sesuatu yang asing', '', 'ls', 1, 0, 0],
  ['', 'Total', '', '', 5],
  ['', 'PPN 11%', '', '', 5],
];

function read(rows = SHEET) {
  const wb = B.readBook(XLSX, book(rows), 'rab.xlsx');
  const data = wb.rows(wb.names[0]);
  const h = B.guessHeader(data);
  return { data, h, cols: B.guessCols(data[h]) };
}

test('header row, column defaults and column letters', () => {
  const { h, cols, data } = read();
  assert.equal(h, 2);
  assert.deepEqual(cols, { desc: 1, unit: 3, vol: 4, code: 2 });
  assert.deepEqual([0, 25, 26, 27, 51, 52, 701, 702].map(B.colName), ['A', 'Z', 'AA', 'AB', 'AZ', 'BA', 'ZZ', 'AAA']);
  assert.equal(B.colOptions(data, h)[1].text, 'B – Uraian Pekerjaan');
  assert.equal(B.colOptions(data, h).length, 7);
});

test('items, headings and skipped lines', () => {
  const { data, h, cols } = read();
  const items = B.readItems(data, h, cols);
  assert.deepEqual(items.map((x) => [x.desc, x.unit, x.v, x.group]), [
    ['Galian tanah biasa', 'm3', 12.5, 'Pekerjaan Persiapan dan Pembersihan'],
    ['Pasangan batu kali', 'm2', 2, 'Pekerjaan Tanah'],
    ['Bongkar sesuatu yang asing', 'ls', 1, 'Pekerjaan Tanah'],
  ]);
  const first = B.readItems([['Uraian', 'Vol'], ['Galian', 3]], 0, { desc: 0, unit: -1, vol: 1, code: -1 });
  assert.equal(first[0].group, 'Pekerjaan hasil impor');
});

test('matching: a known code scores 1, else the similarity match above the threshold', () => {
  setup();
  const { data, h, cols } = read();
  const items = B.matchItems(B.readItems(data, h, cols), { threshold: 0.4 });
  assert.deepEqual(items.map((x) => [x.a && x.a.k, x.how, x.sel]), [
    ['A.1.01.a.1', 'mirip', true], ['A.1.02.1', 'kode', true], [null, '', false],
  ]);
  assert.equal(items[1].unitDiff, true, 'm2 against an analysis in m3');
  assert.equal(B.statusLine(items), '3 item bervolume dalam 2 kelompok · 2 punya AHSP · 2 akan diimpor · baris kuning perlu dipilih AHSP-nya');
  const strict = B.matchItems(B.readItems(data, h, cols), { threshold: 1.01 });
  assert.equal(strict.filter((x) => x.a).length, 1, 'only the code match passes an impossible threshold');
});

test('adding: groups by name (case-insensitive), volumes to 4 decimals, own description when it differs', async () => {
  setup();
  S.bag = [{ id: 'bt', n: 'pekerjaan tanah' }];
  const { data, h, cols } = read();
  const items = B.matchItems(B.readItems(data, h, cols));
  items[0].v = 12.345678;
  const r = await B.applyItems(items, 'add');
  assert.equal(r.msg, '2 pekerjaan diimpor, 1 baris dilewati. Periksa tab Validasi & audit.');
  assert.deepEqual(S.rab.map((x) => [x.a, x.v, x.b === 'bt', x.u, x.vs]), [
    ['A.1.02.1', 2, true, 'Pasangan batu kali', 'impor Excel'],
    ['A.1.01.a.1', 12.3457, false, 'Galian tanah biasa', 'impor Excel'],
  ]);
  assert.deepEqual(S.bag.map((b) => b.n), ['pekerjaan tanah', 'Pekerjaan Persiapan dan Pembersihan']);
});

test('replace mode keeps the old RAB as a version first; without one nothing changes', async () => {
  setup();
  S.bag = [{ id: 'old', n: 'Lama' }];
  S.rab = [{ id: 'r0', a: 'A.1.01.a.1', v: 7, b: 'old' }];
  const { data, h, cols } = read();
  const items = B.matchItems(B.readItems(data, h, cols));
  const before = JSON.stringify([S.rab, S.bag]);
  hooks.verSave = async () => { throw new Error('disk'); };
  assert.equal((await B.applyItems(items, 'replace')).ok, false);
  assert.equal(JSON.stringify([S.rab, S.bag]), before, 'nothing half-imported');
  const kept = [];
  hooks.verSave = async (kind, label) => { kept.push([kind, label, S.rab.length]); return { id: 1 }; };
  assert.equal((await B.applyItems(items, 'replace')).ok, true);
  assert.deepEqual(kept, [['impor', 'Otomatis sebelum impor RAB dari Excel', 1]]);
  assert.deepEqual(S.rab.map((x) => x.a), ['A.1.01.a.1', 'A.1.02.1']);
  assert.equal(S.bag.some((b) => b.id === 'old'), false);
});

test('nothing selected is refused; a sheet without a volume column gives the empty text', async () => {
  setup();
  assert.deepEqual(await B.applyItems([{ a: null, sel: false }]), { ok: false, msg: 'Belum ada item yang dipilih.' });
  const { data, h, cols } = read([['Uraian', 'Satuan', 'Harga'], ['Galian', 'm3', 5]]);
  assert.equal(cols.vol, -1);
  assert.equal(B.statusLine(B.readItems(data, h, cols)), B.EMPTY);
});

test('an unreadable file is refused', () => {
  assert.deepEqual(B.readBook(XLSX, new Uint8Array([0x50, 0x4b, 3, 4, 1, 2]), 'x.xlsx'), { ok: false, msg: 'File tidak bisa dibaca.' });
  assert.deepEqual(B.readBook(XLSX, new Uint8Array([0xff, 0xfe, 0x00, 0xd8]), 'x.csv'), { ok: false, msg: 'File tidak bisa dibaca.' });
});

test('a real RAB recap CSV: Indonesian volumes read as written, totals never items', { skip: noFix('csv/rekap_rab_160.csv') }, () => {
  const wb = B.readBook(XLSX, new Uint8Array(readFileSync(FIX + 'csv/rekap_rab_160.csv')), 'rekap_rab_160.csv');
  const data = wb.rows(wb.names[0]);
  const h = B.guessHeader(data);
  const cols = B.guessCols(data[h]);
  assert.deepEqual(cols, { desc: 0, unit: 2, vol: 3, code: 1 });
  const items = B.readItems(data, h, cols);
  assert.ok(items.length > 10);
  assert.deepEqual(items.slice(0, 3).map((x) => x.v), [100, 3000, 9000], '"100,000" is one hundred, "3.000,000" three thousand');
  assert.ok(items.every((x) => !x.desc.startsWith('\uFEFF') && x.v > 0));
  assert.equal(items[0].group, 'K1.1');
});

test('a real AHSP coefficient workbook has no volume column', { skip: noFix('xlsx/SNI_2025_AHSP.xlsx') }, () => {
  const wb = B.readBook(XLSX, new Uint8Array(readFileSync(FIX + 'xlsx/SNI_2025_AHSP.xlsx')), 'SNI_2025_AHSP.xlsx');
  assert.equal(wb.ok, true);
  const data = wb.rows(wb.names[0]);
  const h = B.guessHeader(data);
  const cols = B.guessCols(data[h]);
  assert.equal(cols.vol, -1);
  assert.equal(B.statusLine(B.readItems(data, h, cols)), B.EMPTY);
});
