// The RAB computation, numbering, words, the CSV export and the editing operations.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup, entry } from './engine-env.js';
import { S } from '../../ui/legacy/engine/state.js';
import { buildHM } from '../../ui/legacy/engine/prices.js';
import { calc, roman, rounded, sgJoin, rabCSV, composition } from '../../ui/legacy/engine/rab.js';
import { terbilang } from '../../ui/legacy/engine/terbilang.js';
import * as E from '../../ui/legacy/engine/rab-edit.js';

const price = (k, h) => { entry(k).h = h; buildHM(); };

/** Galian: 0.5 × 100,000 + 0.05 × 200,000 = 60,000; Pasangan: 1.2 × 300,000 = 360,000 (others 0). */
function project() {
  setup();
  price('L.01', 100000); price('L.02', 200000); price('M.01.1', 300000);
  S.set.oh = 10; S.set.ppn = 11; S.set.rhs = 0;
  S.bag = [{ id: 'b0', n: 'Persiapan' }, { id: 'b1', n: 'Kosong' }, { id: 'b2', n: 'Tanah' }];
  S.rab = [
    { id: 'r1', a: 'A.1.01.a.1', v: 10, b: 'b0' },
    { id: 'r2', a: 'NOPE', v: 5, b: 'b0', u: 'Kode lama' },
    { id: 'r3', a: 'A.1.02.1', v: 2.5, b: 'b2', u: 'Pasangan batu kali' },
    { id: 'r4', a: 'A.1.01.a.1', v: 1, b: 'gone' },
  ];
}

test('calc of a small project computed by hand', () => {
  project();
  const c = calc();
  assert.deepEqual(c.rows.map((r) => [r.hs, r.j, r.bi, r.g, r.k, r.no, r.u]), [
    [66000, 660000, 0, 'Persiapan', 1, 'I.1', '1 m3 Galian tanah'],
    [0, 0, 0, 'Persiapan', 2, 'I.2', 'Kode lama'],
    [396000, 990000, 2, 'Tanah', 1, 'II.1', 'Pasangan batu kali'],
    [66000, 66000, 0, 'Persiapan', 3, 'I.3', '1 m3 Galian tanah'],
  ]);
  assert.equal(c.rows[1].a, null, 'an unknown code has no analysis but keeps its place');
  assert.deepEqual(c.used.map((a) => a.k), ['A.1.01.a.1', 'A.1.02.1']);
  assert.deepEqual(c.gs.map((g) => [g.id, g.no, g.rows.length, g.sum]), [['b0', 'I', 3, 726000], ['b2', 'II', 1, 990000]]);
  assert.deepEqual([...c.rk], [[0, 0], [2, 1]], 'the empty group has no numeral');
  assert.equal(c.sub, 1716000);
  assert.equal(c.ppn, 188760);
  assert.equal(c.total, 1904760);
  assert.equal(c.bul, 1905000);
  assert.equal(c.need.get('L.01'), 0.5 * 11);
  assert.equal(c.need.get('M.23'), 163 * 2.5);
  assert.equal(c.rows[2].ic, true, 'sand and cement have no price');
});

test('calc sees a changed price, coefficient or setting at the next call', () => {
  project();
  const before = calc().sub;
  price('L.01', 110000);
  assert.equal(calc().sub, before + 0.5 * 10000 * 1.1 * 11);
  S.ahsp[0].c[0].q = 0;
  S.set.oh = 0;
  assert.equal(calc().rows[0].hs, 10000);
  S.set.rhs = 1000;
  assert.equal(calc().rows[2].hs, 360000);
});

test('amounts are not rounded inside calc, only the grand total is', () => {
  setup();
  price('L.01', 0.3333);
  S.set.oh = 0; S.set.ppn = 0;
  S.ahsp[0].c = [{ k: 'L.01', q: 1 }];
  S.bag = [{ id: 'b', n: 'X' }];
  S.rab = [1, 2, 3].map((i) => ({ id: 'r' + i, a: 'A.1.01.a.1', v: 1, b: 'b' }));
  assert.ok(Math.abs(calc().sub - 0.9999) < 1e-12);
});

test('the rounded total and its words', () => {
  for (const [t, want] of [[1234567499, 1234567000], [1234567500, 1234568000], [499, 0], [1110000, 1110000]]) {
    assert.equal(rounded(t), want, String(t));
  }
  assert.equal(terbilang(rounded(1234567499)), 'Satu miliar dua ratus tiga puluh empat juta lima ratus enam puluh tujuh ribu rupiah');
  for (const [n, w] of [[0, 'Nol rupiah'], [11, 'Sebelas rupiah'], [17, 'Tujuh belas rupiah'], [110, 'Seratus sepuluh rupiah'],
    [1001, 'Seribu satu rupiah'], [125000, 'Seratus dua puluh lima ribu rupiah'], [2000000, 'Dua juta rupiah'],
    [3e12 + 1e9, 'Tiga triliun satu miliar rupiah']]) assert.equal(terbilang(n), w);
});

test('Roman numerals', () => {
  assert.deepEqual([1, 4, 9, 14, 40, 90, 400, 1994].map(roman), ['I', 'IV', 'IX', 'XIV', 'XL', 'XC', 'CD', 'MCMXCIV']);
});

test('sub-heading lines start where the sub-heading changes', () => {
  const rows = [{ r: { sg: 'A' } }, { r: { sg: 'A' } }, { r: {} }, { r: { sg: 'A' } }, { r: { sg: 'B' } }];
  assert.deepEqual(sgJoin(rows).map((x) => x.sg || '·'), ['A', '·', '·', '·', 'A', '·', 'B', '·']);
});

test('the CSV export: groups in capitals, rows with an analysis, rounded totals', () => {
  project();
  S.rab[2].u = 'Pasangan "batu" kali';
  const { name, text } = rabCSV();
  assert.equal(name, 'RAB.csv');
  assert.deepEqual(text.split('\n'), [
    'No,Kode AHSP,Uraian,Satuan,Volume,Harga satuan,Jumlah',
    'I,,"PERSIAPAN"',
    'I.1,A.1.01.a.1,"1 m3 Galian tanah",m3,10,66000,660000',
    'I.3,A.1.01.a.1,"1 m3 Galian tanah",m3,1,66000,66000',
    'II,,"TANAH"',
    'II.1,A.1.02.1,"Pasangan ""batu"" kali",m3,2.5,396000,990000',
    ',,,,,Jumlah,1716000',
    ',,,,,PPN 11%,188760',
    ',,,,,Total,1904760',
  ]);
  assert.equal(rabCSV(calc(), true).text.split('\n')[0], 'DRAF - BELUM TERVALIDASI');
});

test('cost composition splits the need by class and adds BU & K', () => {
  project();
  const c = calc();
  const k = composition(c);
  assert.deepEqual(k.lines.map((l) => [l.n, l.v]), [['Upah tenaga kerja', 0.5 * 11 * 100000 + 0.05 * 11 * 200000], ['Bahan', 1.2 * 2.5 * 300000], ['Peralatan', 0], ['BU & K', 156000]]);
  assert.ok(Math.abs(k.total - c.sub) < 1e-6, 'labour + materials + equipment + BU & K = Jumlah');
});

// ---------------------------------------------------------------------------------------------
// Editing

test('a new row lands at the end of its group; recent codes keep 8, newest first', () => {
  project();
  const r = E.addRow('A.1.02.1', 'b0');
  assert.deepEqual(S.rab.map((x) => x.id), ['r1', 'r2', r.id, 'r3', 'r4']);
  assert.deepEqual([r.v, r.b], [1, 'b0']);
  for (let i = 0; i < 10; i++) E.touchRecent('K' + i);
  E.touchRecent('K5');
  assert.deepEqual(S.recent, ['K5', 'K9', 'K8', 'K7', 'K6', 'K4', 'K3', 'K2']);
});

test('row moves: up/down within the group, to another group at its end', () => {
  project();
  assert.equal(E.moveRow('r1', -1), false, 'nothing at the top of the group');
  assert.equal(E.moveRow('r2', -1), true);
  assert.deepEqual(S.rab.map((x) => x.id), ['r2', 'r1', 'r3', 'r4']);
  assert.equal(E.moveRow('r3', 1), false, 'r4 is not in the same group');
  E.moveRowTo('r2', 'b2');
  assert.deepEqual(S.rab.map((x) => [x.id, x.b]), [['r1', 'b0'], ['r3', 'b2'], ['r2', 'b2'], ['r4', 'gone']]);
});

test('group moves re-sort the rows; deleting the last group leaves "Pekerjaan Persiapan"', () => {
  project();
  E.moveGroup('b2', -1);
  E.moveGroup('b2', -1);
  assert.deepEqual(S.bag.map((b) => b.id), ['b2', 'b0', 'b1']);
  assert.deepEqual(S.rab.map((x) => x.id), ['r3', 'r1', 'r2', 'r4']);
  assert.equal(E.moveGroup('b2', -1), false);
  for (const b of ['b0', 'b1', 'b2']) E.delGroup(b);
  assert.deepEqual(S.bag.map((b) => b.n), ['Pekerjaan Persiapan']);
  assert.deepEqual(S.rab.map((x) => x.id), ['r4'], 'only the row of the unknown group stays');
});

test('descriptions, durations, names and volumes follow their rules', () => {
  project();
  E.setDesc('r1', '  Galian\nsaluran \r\n induk ');
  assert.equal(S.rab[0].u, 'Galian saluran induk');
  E.setDesc('r1', ' ');
  assert.equal('u' in S.rab[0], false, 'cleared: back to the analysis description');
  S.rab[0].n = 4;
  E.setDuration('r1', '6,5');
  assert.deepEqual([S.rab[0].d, S.rab[0].n], [7, undefined]);
  E.setDuration('r1', '0');
  assert.equal('d' in S.rab[0], false);
  assert.equal(E.renameGroup('b0', '  '), false);
  assert.equal(E.renameGroup('b0', ' Pekerjaan Awal '), true);
  assert.equal(S.bag[0].n, 'Pekerjaan Awal');
  assert.equal(E.setVolume('r1', -1), false);
  assert.equal(E.setVolume('r1', NaN), false);
  assert.equal(E.setVolume('r1', 12.5), true);
  assert.equal(S.rab[0].v, 12.5);
});
