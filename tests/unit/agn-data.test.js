// Members computed from the RAB: analyses with unit prices, the analysis finder, price
// sources, the lock, the summary, document data and photos. Figures worked out by hand.
import test from 'node:test';
import assert from 'node:assert/strict';
import { setup, entry } from './engine-env.js';
import { S, hooks } from '../../ui/legacy/engine/state.js';
import { buildHM } from '../../ui/legacy/engine/prices.js';
import { agnHooks } from '../../ui/legacy/engine/agn-hooks.js';
import {
  ahspInfo, ahspFind, srcInfo, lock, lockInfo, summary, docData, photos, LOG_MAX, PHOTO_MAX,
} from '../../ui/legacy/engine/agn-rab.js';

const GAL = 'A.1.01.a.1';
const PAS = 'A.1.02.1';

/** Galian: 0.5 × 100,000 + 0.05 × 150,000 = 57,500; + 15 % = 66,125 per m3. */
function priced() {
  const env = setup();
  entry('L.01').h = 100000;
  entry('L.02').h = 150000;
  buildHM();
  S.set.oh = 15; S.set.ppn = 11;
  S.bag = [{ id: 'b1', n: 'Pekerjaan Tanah' }, { id: 'b2', n: 'Kosong' }];
  S.rab = [
    { id: 'r1', a: GAL, v: 10, b: 'b1', ifk: 'ukur::gal', sg: 'Saluran' },
    { id: 'r2', a: PAS, v: 2, b: 'b1', u: 'Pasangan batu kali' },
  ];
  return env;
}

test('ahspInfo: code, description, unit and unit price, null when unknown', () => {
  priced();
  assert.deepEqual(ahspInfo([GAL, 'X.1']), [{ k: GAL, n: '1 m3 Galian tanah', s: 'm3', hs: 66125 }, null]);
  assert.deepEqual(ahspInfo('A'), []);
});

test('ahspFind: a code prefix of digits and dots, falling back to the text search when no code starts with it', () => {
  priced();
  S.ahsp.push(
    { k: '1.2', n: 'Induk', s: 'ls', c: [] },
    { k: '1.2.3', n: 'Anak', s: 'ls', c: [] },
    { k: '1.23', n: 'Lain', s: 'ls', c: [] },
    { k: 'AM.001', n: 'Pintu air 2.5 m', s: 'bh', u: 1, c: [] },
  );
  const codes = (q, u) => ahspFind(q, u).map((x) => x.k);
  assert.deepEqual(codes('1.2'), ['1.2', '1.2.3']);
  assert.deepEqual(codes(' 1.2. '), ['1.2', '1.2.3']);
  assert.deepEqual(codes('2.5'), ['AM.001'], 'no code starts with 2.5: the description is searched');
  assert.ok(codes('galian', 'm3').includes(GAL));
  assert.deepEqual(codes('pasangan batu'), [PAS]);
  assert.ok(ahspFind('').length <= 40);
  assert.deepEqual(ahspFind('galian')[0], { k: GAL, n: '1 m3 Galian tanah', s: 'm3', hs: 66125 });
});

test('ahspFind keeps at most 40, without duplicates', () => {
  priced();
  for (let i = 0; i < 60; i++) S.ahsp.push({ k: `AM.${100 + i}`, n: `Galian saluran tipe ${i}`, s: 'm3', u: 1, c: [] });
  const r = ahspFind('galian saluran', 'm3');
  assert.equal(r.length, 40);
  assert.equal(new Set(r.map((x) => x.k)).size, 40);
});

test('summary: total including PPN and the number of rows', () => {
  priced();
  // Pasangan has no prices: 0. Galian 10 × 66,125 = 661,250; PPN 11 % = 72,737.5.
  assert.deepEqual(summary(), { total: 733987.5, items: 2 });
});

test('docData: totals, numbered groups and row entries', () => {
  priced();
  S.img.logo = 'data:image/png;base64,AA';
  const d = docData();
  assert.deepEqual([d.oh, d.ppn, d.sub, d.ppnV, d.total], [15, 11, 661250, 72737.5, 733987.5]);
  assert.deepEqual(d.gs, [{ n: 'Pekerjaan Tanah', no: 'I', sum: 661250 }]);
  assert.equal(d.set.proyek, S.set.proyek);
  d.set.proyek = 'ubah';
  assert.notEqual(S.set.proyek, 'ubah', 'settings are a copy');
  const [g, p] = d.rows;
  assert.deepEqual({ ...g, comp: undefined }, {
    id: 'r1', no: 'I.1', g: 'Pekerjaan Tanah', u: '1 m3 Galian tanah', k: GAL, n: '1 m3 Galian tanah', s: 'm3',
    v: 10, hs: 66125, j: 661250, up: 57500, bh: 0, al: 0, comp: undefined, ifk: 'ukur::gal', sg: 'Saluran',
    d0: 0, d1: 0, D: 0, w0: 0, w1: 0, crew: '', eq: '', mon: [],
  });
  assert.deepEqual(g.comp, [
    { k: 'L.01', n: 'Pekerja', t: 'A', q: 0.5, s: 'OH', h: 100000 },
    { k: 'L.02', n: 'Tukang', t: 'A', q: 0.05, s: 'OH', h: 150000 },
  ]);
  assert.deepEqual([p.no, p.u, p.ifk, p.sg, p.bh], ['I.2', 'Pasangan batu kali', '', '', 0]);
  assert.equal(d.logo, 'data:image/png;base64,AA');
});

test('docData: fields of features not built yet take their "nothing yet" values', () => {
  priced();
  const d = docData();
  assert.deepEqual([d.plan, d.monL, d.krev, d.revs, d.log], [null, 0, '', [], []]);
  assert.deepEqual(d.ter, {});
  S.rab = [];
  assert.deepEqual([docData().plan, docData().rows, docData().total], [null, [], 0]);
});

test('docData: schedule and progress come from their features when present', () => {
  priced();
  agnHooks.schedule = () => ({ plan: { T: 12 }, rows: new Map([['r1', { d0: 1, d1: 5, D: 5, w0: 1, w1: 1, crew: '3 Pekerja', eq: '' }]]) });
  agnHooks.progress = () => ({ weeks: 2, at: (id, w) => (id === 'r1' ? w * 10 : 0) });
  try {
    const d = docData();
    assert.deepEqual(d.plan, { T: 12 });
    assert.equal(d.monL, 2);
    assert.deepEqual([d.rows[0].D, d.rows[0].crew, d.rows[0].mon, d.rows[1].D, d.rows[1].mon], [5, '3 Pekerja', [10, 20], 0, [0, 0]]);
  } finally {
    agnHooks.schedule = null;
    agnHooks.progress = null;
  }
});

test('docData: the 60 newest field reports with workforce totals', () => {
  priced();
  const day = (i) => `2026-0${1 + Math.floor(i / 28)}-${String(1 + (i % 28)).padStart(2, '0')}`;
  S.log = Array.from({ length: 61 }, (_, i) => ({ id: 'g' + i, d: day(i), cu: 'Cerah', jh: '1,5', tk: { Pekerja: 4, Tukang: '2' }, kj: 'Galian', kd: '' }));
  S.log.reverse();
  S.log.push({ id: 'gx', d: '2026-01-01', tk: null });
  const L = docData().log;
  assert.equal(L.length, LOG_MAX);
  assert.equal(L[0].d, day(1), 'the oldest report is left out');
  assert.equal(L.at(-1).d, day(60));
  assert.deepEqual(L[5], { d: day(6), cu: 'Cerah', jh: 1.5, tk: 6, kj: 'Galian', kd: '' });
});

test('photos: report order, missing data left out, at most 120', async () => {
  setup();
  hooks.photos = () => ({ f1: 'data:a', f3: 'data:c' });
  S.log = [{ d: '2026-01-02', f: [{ id: 'f1', c: 'Galian' }, { id: 'f2', c: 'hilang' }] }, { d: '2026-01-03', f: [{ id: 'f3' }] }];
  assert.deepEqual(await photos(), [
    { d: '2026-01-02', c: 'Galian', id: 'f1', u: 'data:a' },
    { d: '2026-01-03', c: '', id: 'f3', u: 'data:c' },
  ]);
  const many = Object.fromEntries(Array.from({ length: 130 }, (_, i) => [`p${i}`, 'data:x']));
  hooks.photos = async () => many;
  S.log = [{ d: '2026-02-01', f: Object.keys(many).map((id) => ({ id })) }];
  assert.equal((await photos()).length, PHOTO_MAX);
  hooks.photos = null;
  assert.deepEqual(await photos(), []);
});

test('srcInfo and the lock', () => {
  priced();
  S.set.src = { 'L.01': 'SSH 2026' };
  let info = srcInfo();
  assert.deepEqual([info.db, info.lock, info.oh, info.rows.length], ['T-1', '', 15, 2]);
  assert.deepEqual(info.rows[0].comp[0], { k: 'L.01', n: 'Pekerja', s: 'OH', q: 0.5, h: 100000, src: 'SSH 2026' });
  assert.deepEqual([info.rows[0].k, info.rows[0].hs, info.rows[0].u, info.rows[0].lk], [GAL, 66125, false, false]);
  let drawn = 0;
  hooks.redraw = () => { drawn++; };
  assert.equal(lock(true), true);
  assert.equal(lockInfo().on, true);
  assert.equal(lockInfo().n, 2);
  info = srcInfo();
  assert.equal(info.lock, 'T-1');
  assert.equal(lock(false), false);
  assert.equal(lockInfo().on, false);
  assert.equal(drawn, 2);
});
