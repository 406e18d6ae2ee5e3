// The SMKK safety cost: defaults, applying it to the RAB and the price that follows the breakdown.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup, entry } from './engine-env.js';
import { S } from '../../ui/legacy/engine/state.js';
import { buildHM } from '../../ui/legacy/engine/prices.js';
import { calc } from '../../ui/legacy/engine/rab.js';
import { unit } from '../../ui/legacy/engine/analysis.js';
import { smkkDef, smkkSave, smkkTotal, smkkHooks, smkkReport, CATS } from '../../ui/legacy/engine/smkk.js';

const smkkRow = () => calc().rows.find((r) => r.r.a === 'SMKK');

test('a breakdown of 11,500,000 at 15 % BU & K gives a unit price of 10,000,000', () => {
  setup();
  S.set.oh = 15; S.set.rhs = 0;
  const msg = smkkSave([[0, 'RKK', 'ls', 1, 11500000], [1, '  ', 'ls', 1, 999]], true, false);
  assert.equal(msg, 'Biaya penerapan SMKK Rp 11.500.000 diterapkan di RAB.');
  assert.equal(entry('SMKK').h, 10000000);
  assert.equal(S.set.smkk.rows.length, 1, 'rows without a description are dropped');
  const row = smkkRow();
  assert.equal(row.hs, 11500000);
  assert.equal(row.j, 11500000);
  assert.equal(row.u, 'Biaya penerapan SMKK');
});

test('with "Tambahkan BU&K" the RAB amount carries BU & K on top', () => {
  setup();
  S.set.oh = 15;
  smkkSave([[0, 'RKK', 'ls', 2, 5750000]], true, true);
  assert.equal(entry('SMKK').h, 11500000);
  assert.equal(smkkRow().j, 13225000);
});

test('the price follows the settings at every rebuild of the price map', () => {
  setup();
  S.set.oh = 15;
  smkkSave([[0, 'RKK', 'ls', 1, 11500000]], true, false);
  S.set.oh = 10;
  buildHM();
  assert.ok(Math.abs(smkkRow().j - 11500000) < 0.02);
  S.set.smkk.rows[0][4] = 2200000;
  buildHM();
  assert.equal(entry('SMKK').h, 2000000);
});

test('the row goes into the first preparation group, else a new first group', () => {
  setup();
  S.bag = [{ id: 'a', n: 'Pekerjaan Tanah' }, { id: 'b', n: 'Mobilisasi dan Demobilisasi' }];
  smkkSave([[0, 'RKK', 'ls', 1, 1000]], true, false);
  assert.equal(S.rab.find((r) => r.a === 'SMKK').b, 'b');
  setup();
  S.bag = [{ id: 'a', n: 'Pekerjaan Tanah' }];
  S.rab = [{ id: 'r1', a: 'A.1.01.a.1', v: 1, b: 'a' }];
  smkkSave([[0, 'RKK', 'ls', 1, 1000]], true, false);
  assert.equal(S.bag[0].n, 'Pekerjaan Persiapan');
  assert.deepEqual(S.rab.map((r) => r.a), ['SMKK', 'A.1.01.a.1']);
  smkkSave([[0, 'RKK', 'ls', 1, 1000]], true, false);
  assert.equal(S.rab.filter((r) => r.a === 'SMKK').length, 1, 'applied twice, still one row');
});

test('switching SMKK off removes its price, analysis and rows', () => {
  setup();
  smkkSave([[0, 'RKK', 'ls', 1, 1000]], true, false);
  assert.equal(smkkSave(S.set.smkk.rows, false, false), 'SMKK tidak diterapkan pada proyek ini.');
  assert.equal(S.hsd.some((e) => e.k === 'SMKK') || S.ahsp.some((a) => a.k === 'SMKK') || S.rab.some((r) => r.a === 'SMKK'), false);
  assert.equal(smkkReport(), null);
});

test('defaults: one month and four workers without a schedule, prices scaled by IKK', () => {
  setup();
  const rows = smkkDef(undefined, 1000000);
  assert.equal(rows.length, 28);
  const by = (n) => rows.find((r) => r[1].startsWith(n));
  assert.deepEqual(by('Helm').slice(2), ['buah', 4, 75000]);
  assert.deepEqual(by('Masker').slice(3), [4, 3000]);
  assert.deepEqual(by('Kepesertaan BPJS').slice(3), [1, 2100]);
  S.set.loc = '_lain'; S.set.ikk = 150;
  smkkHooks.schedule = () => ({ kal: 95, peak: 11, W: 14, floors: 2 });
  const big = smkkDef(undefined, 1000000);
  smkkHooks.schedule = null;
  const b = (n) => big.find((r) => r[1].startsWith(n));
  assert.deepEqual(b('Helm').slice(3), [9, 112500], 'N = ⌈11 × 0.8⌉, price × 1.5');
  assert.equal(b('Masker')[3], 36, 'N × M with M = ⌈95 ÷ 30⌉');
  assert.equal(b('Pertemuan pagi')[3], 14);
  assert.equal(b('Tali pengaman')[3], 30);
  assert.equal(b('Kepesertaan BPJS')[4], 2100, 'not scaled by IKK');
  assert.equal(CATS.length, 9);
  assert.equal(smkkTotal([[0, 'a', 'ls', 2, 3], [1, 'b', 'ls', '1,5', 10]]), 21);
});
