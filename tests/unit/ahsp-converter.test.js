// The generated database against hand-read analyses and its own invariants.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { loadDb, DB_PATH } from '../../tools/ahsp/load-db.mjs';
import { readCsvObjects } from '../../tools/ahsp/csv.mjs';
import { build } from '../../tools/ahsp/build.mjs';
import { serializeDb } from '../../tools/ahsp/serialize.mjs';
import { LABOUR } from '../../tools/ahsp/components.mjs';

const DB = loadDb();
const samples = readCsvObjects(readFileSync(new URL('../../data/ahsp/sda_sample_analyses.csv', import.meta.url), 'utf8'));
const byCode = new Map(DB.a.map((a) => [a[0], a]));
const close = (a, b) => Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(b));

test('the committed database is what the converter builds from data/ahsp', () => {
  assert.equal(readFileSync(DB_PATH, 'utf8'), serializeDb(build().db));
});

test('hand-read analyses come out with the printed coefficients after unit conversion', () => {
  assert.equal(new Set(samples.map((r) => r.analysis_code)).size, 16);
  for (const r of samples) {
    const a = byCode.get(r.analysis_code);
    assert.ok(a, `${r.analysis_code} is in the database`);
    const entry = a[5].find(([i]) => DB.h[i][0] === r.comp_code || DB.h[i][0].startsWith(`${r.comp_code}-`));
    assert.ok(entry, `${r.analysis_code} has ${r.comp_code}`);
    const [, code, unit] = DB.h[entry[0]];
    const printed = Number(r.coefficient);
    const u = r.comp_unit.toLowerCase();
    const expected = u === 'oj' ? printed / 7 : u === 'hari' && unit === 'Jam' ? printed * 7 : printed;
    assert.ok(close(entry[1], expected), `${r.analysis_code} ${code}: ${entry[1]} vs ${expected}`);
    if (u === 'oj') assert.match(a[4], /dikonversi ke OH \(÷ 7 jam kerja efektif\)/);
    if (u === 'hari' && unit === 'Jam') assert.match(a[4], /1 hari = 7 jam/);
  }
});

test('codes are unique and every component is used by some analysis', () => {
  assert.equal(new Set(DB.a.map((a) => a[0])).size, DB.a.length);
  assert.equal(new Set(DB.h.map((h) => h[0])).size, DB.h.length);
  const used = new Set(DB.a.flatMap((a) => a[5].map((c) => c[0])));
  DB.h.forEach((h, i) => assert.ok(used.has(i), `${h[0]} is used`));
});

test('labour is only the fixed person-day components', () => {
  const labour = DB.h.filter((h) => h[3] === 'A');
  const fixed = new Map(LABOUR);
  for (const [k, n, s] of labour) {
    assert.equal(fixed.get(k), n, k);
    assert.equal(s, 'OH');
  }
});

test('records have the stored shape', () => {
  assert.equal(DB.v, 'SDA-SE47-2026-r3');
  assert.equal(DB.d.length, 26);
  for (const a of DB.a) {
    assert.equal(a.length, 9);
    assert.ok(a[3] >= 0 && a[3] < 26, a[0]);
    assert.ok(a[5].length >= 1, `${a[0]} has components`);
    assert.equal(a[6], 0);
    assert.ok(a[7] === 1 || a[7] === 2);
    for (const c of a[5]) assert.ok(Number.isFinite(c[1]) && c[1] > 0 && DB.h[c[0]], `${a[0]} component ${c}`);
  }
  for (const h of DB.h) assert.ok(['A', 'B', 'C'].includes(h[3]), h[0]);
});

test('lump sums carry one priced-by-user component each', () => {
  const expected = [['LS.01', 'LS.MOB'], ['LS.02', 'LS.UKR'], ['LS.03', 'LS.JLN'], ['LS.04', 'LS.ALR'], ['LS.05', 'LS.DOK'], ['LS.06', 'LS.LAB']];
  for (const [code, comp] of expected) {
    const a = byCode.get(code);
    assert.deepEqual([a[2], a[3], a[8], a[5].length, a[5][0][1]], ['ls', 25, 4, 1, 1]);
    assert.deepEqual([DB.h[a[5][0][0]][0], DB.h[a[5][0][0]][2], DB.h[a[5][0][0]][3]], [comp, 'ls', 'B']);
  }
});

test('buildings-field supplements keep their source code and workbook coefficients', () => {
  const rows = readCsvObjects(readFileSync(new URL('../../data/ahsp/ck_supplements.csv', import.meta.url), 'utf8'));
  const ck = DB.a.filter((a) => a[8] === 3);
  assert.ok(ck.length > 100);
  for (const a of ck) {
    assert.equal(a[3], 24);
    const src = rows.filter((r) => `CK.${r.kode_ahsp}` === a[0]);
    assert.deepEqual(a[5].map((c) => c[1]), src.map((r) => Number(r.koefisien)), a[0]);
  }
  // A workbook cell whose decimal point may be lost (83349 kg of gravel) is never taken.
  assert.ok(rows.some((r) => r.kode_ahsp === '1.1.1.1' && r.koefisien === '83349'));
  assert.equal(byCode.get('CK.1.1.1.1'), undefined);
});
