// Reading the appendix's page text: numbers, rows, wrapped names, code rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseCoef } from '../../tools/ahsp/numbers.mjs';
import { parseRow, parseTable } from '../../tools/ahsp/appendix.mjs';
import { ComponentRegistry, labourCode, NOTE_OJ, NOTE_DAY } from '../../tools/ahsp/components.mjs';

test('printed coefficients', () => {
  const cases = [['0,050', 0.05, false], ['3,3780', 3.378, false], ['1009', 1009, false], ['1.009', 1009, true],
    ['0.0496', 0.0496, false], ['25,', 25, false], ['5.500,00', 5500, false], ['1,3', 1.3, false]];
  for (const [raw, value, ambiguous] of cases) assert.deepEqual(parseCoef(raw), { value, ambiguous }, raw);
  for (const raw of ['OH', '-', '1.2.3', '']) assert.equal(parseCoef(raw), null, raw);
});

test('component rows', () => {
  const cases = [
    ['1 Pekerja L.01 OH 0,050', { no: '1', name: 'Pekerja', code: 'L.01', unit: 'OH', coef: 0.05 }],
    ['2 Mandor L.04 OH 0,005 25,', { no: '2', name: 'Mandor', code: 'L.04', unit: 'OH', coef: 0.005 }],
    ['1   E.19.c Hari 0,1062', { no: '1', name: '', code: 'E.19.c', unit: 'Hari', coef: 0.1062 }],
    ['3 Alat E.25 f Jam 0,25', { no: '3', name: 'Alat', code: 'E.25.f', unit: 'Jam', coef: 0.25 }],
    ['1 Excavator E.11,o Jam 0,1', { no: '1', name: 'Excavator', code: 'E.11.o', unit: 'Jam', coef: 0.1 }],
    ['1 *   M.132.a - f m2 1,070', { no: '1', name: '', code: 'M.132.a', unit: 'm2', coef: 1.07 }],
    ['1 Crane Truck 5 Ton jam 0,0201', { no: '1', name: 'Crane Truck 5 Ton', code: '', unit: 'jam', coef: 0.0201 }],
    ['1 Resin - tube 2 250.000,00', { no: '1', name: 'Resin', code: '', unit: 'tube', coef: 2 }],
  ];
  for (const [line, want] of cases) {
    const got = parseRow(line);
    assert.deepEqual({ no: got.no, name: got.name, code: got.code, unit: got.unit, coef: got.coef }, want, line);
  }
  for (const line of ['Jumlah Harga Tenaga Kerja', 'Kapasitas Bucket V 0,80 m3', 'Jack Hammer Drill +']) assert.equal(parseRow(line), null, line);
});

const lines = (text) => text.trim().split('\n').map((s) => ({ p: 1, s: s.trim() }));

test('a table with wrapped names and a superscript unit', () => {
  const t = parseTable(lines(`
No. Uraian Kode Satuan Koefisien  Satuan  Harga
1 2 3 4 5 6 7
A Tenaga Kerja
1 Pekerja L.01 OH 0,5310
Jumlah Harga Tenaga Kerja
B Bahan
1** Karung plastik/bagor M.136.a Buah 1,000
3
3* Pasir Kasar M.05.b.3 m  0,022
Jumlah Harga Bahan
C Peralatan
Jack Hammer Drill +
1   E.19.c Hari 0,1062
Kompressor 75 HP
2 Roller axle bar; Bmak 500 kg To.30.c Hari 0,0008
Jumlah Harga Peralatan
D Jumlah Harga Tenaga Kerja, Bahan dan Peralatan (A+B+C)
1 Not a row L.99 OH 9,0`));
  assert.deepEqual(t.rows.map((r) => [r.section, r.code, r.name, r.unit, r.coef]), [
    ['A', 'L.01', 'Pekerja', 'OH', 0.531],
    ['B', 'M.136.a', 'Karung plastik/bagor', 'Buah', 1],
    ['B', 'M.05.b.3', 'Pasir Kasar', 'm3', 0.022],
    ['C', 'E.19.c', 'Jack Hammer Drill + Kompressor 75 HP', 'Hari', 0.1062],
    ['C', 'To.30.c', 'Roller axle bar; Bmak 500 kg', 'Hari', 0.0008],
  ]);
});

test('labour codes by code and by printed name', () => {
  const cases = [['L.01', 'Pekerja', 'L.01'], ['L.12', 'Penyelia Laboratorium', 'L.12.p'], ['L.12', 'Teknisi lap.', 'L.12.t'],
    ['L.16', 'Tukang las', 'L.02'], ['L.11', 'Kepala tukang', 'L.03'], ['', 'Mandor', 'L.04'], ['L.99', 'Koki', null]];
  for (const [code, name, want] of cases) assert.equal(labourCode(code, name), want, `${code} ${name}`);
});

test('component code rules: person-hours, days, unit suffix, ~1, X codes', () => {
  const reg = new ComponentRegistry();
  const row = (section, code, name, unit, coef) => ({ section, code, name, unit, coef });
  reg.learnHourly([row('C', 'E.07.c', 'Bulldozer', 'Jam', 1)]);
  assert.deepEqual(reg.use(row('A', 'L.02', 'Tukang batu', 'OJ', 0.7)), { code: 'L.02', coef: 0.1, name: 'Tukang batu', notes: [NOTE_OJ] });
  assert.deepEqual(reg.use(row('C', 'E.07.c', 'Bulldozer', 'Hari', 0.1)), { code: 'E.07.c', coef: 0.7, notes: [NOTE_DAY] });
  assert.equal(reg.use(row('C', 'E.20.b', 'Truk', 'Hari', 0.1)).coef, 0.1, 'per-day only equipment stays per day');
  assert.equal(reg.use(row('B', 'M.23', 'Portland Cement', 'kg', 1)).code, 'M.23');
  assert.equal(reg.use(row('B', 'M.23', 'Portland Cement', 'm3', 1)).code, 'M.23-m3');
  assert.equal(reg.use(row('B', 'M.21', 'Bentonit', 'kg', 1)).code, 'M.21');
  assert.equal(reg.use(row('B', 'M.21', 'Air Bersih', 'kg', 1)).code, 'M.21~1');
  const pending = [row('B', '', 'Limestone', 'm3', 1), row('C', '', 'Crane Truck', 'Jam', 1), row('B', '', 'LIMESTONE.', 'm3', 2)].map((r) => reg.use(r).code);
  assert.ok(reg.use(row('A', 'L.99', 'Koki', 'OH', 1)).error);
  const codes = reg.finish();
  const [stone, crane, stoneAgain] = pending.map((k) => codes.get(k));
  assert.match(stone, /^M\.X\d{4}$/);
  assert.match(crane, /^E\.X\d{4}$/);
  assert.equal(stoneAgain, stone, 'one X code per name and unit');
  assert.deepEqual(reg.list().filter((c) => /X/.test(c[0])).map((c) => c.slice(2)), [['m3', 'B'], ['Jam', 'C']]);
});
